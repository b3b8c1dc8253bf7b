#!/usr/bin/env bash
# Where standard error is a terminal (here a pseudo-terminal, by script),
# render redraws one line in place, at most ten times a second, with the
# rows done of 675, the samples per second and the time left; it closes the
# line when done, and ends it before the message when interrupted. The
# picture is the same bytes. The two runs go at once.
set -uo pipefail
tools=${1:?usage: terminal_progress.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"
if ! command -v script > /dev/null; then
    echo "FAIL: script (util-linux) is not installed"
    exit 1
fi

mkdir "$work/full" "$work/cut"
# on_terminal TYPESCRIPT COMMAND: runs COMMAND (one string, for sh) with a
# pseudo-terminal for its standard streams, what it shows in TYPESCRIPT.
on_terminal() { script -qec "$2" /dev/null < /dev/null > "$1"; }

started=$EPOCHREALTIME
on_terminal "$work/full.txt" "'$tools' render -o '$work/full/picture.ppm'" &
full=$!
on_terminal "$work/cut.txt" "timeout -s INT --preserve-status 2 '$tools' render -o '$work/cut/picture.png'" &
cut=$!

status=0
wait "$full" || status=$?
finished=$EPOCHREALTIME
check "full: status" "$status" 0
check "full: image SHA-256" "$(sha_of "$work/full/picture.ppm")" "$expected_image"

# The terminal turns each newline into a carriage return and a newline.
# Split at carriage returns, each drawing of the line is one piece.
tr '\r' '\n' < "$work/full.txt" | grep -v '^$' > "$work/full.lines"
drawings=$(grep -c '^rendering: ' "$work/full.lines")
tenths=$(( (${finished/./} - ${started/./}) / 100000 ))
check "full: at most ten drawings a second ($drawings in $tenths tenths of a second)" "$((drawings <= tenths + 2))" 1
check "full: redrawn while rendering" "$((drawings * 4 >= tenths))" 1
check "full: the first drawing" "$(head -n 1 "$work/full.lines")" $'rendering: 0 of 675 rows\033[K'
check "full: every drawing" "$(grep '^rendering: ' "$work/full.lines" | sed 1d |
    grep -cvE $'^rendering: [0-9]+ of 675 rows, '"$rate, $time_left left"$'\033\\[K$')" 0
check "full: rows only grow" \
    "$(grep -oE '^rendering: [0-9]+' "$work/full.lines" | cut -d' ' -f2 | sort -n -c && echo yes)" yes
check "full: the closing line" "$(tail -n 1 "$work/full.lines" | grep -cE $'^rendered 675 rows in '"$time_taken, $rate"$'\033\\[K$')" 1
check "full: one newline, at the end" "$(tr -cd '\n' < "$work/full.txt" | wc -c) $(tail -c 1 "$work/full.txt" | od -An -c | tr -d ' ')" '1 \n'

status=0
wait "$cut" || status=$?
check "interrupted: status" "$status" 130
check "interrupted: nothing left" "$(listing "$work/cut")" ""
# The line in progress is ended, and the message has a line of its own.
sed 's/\r$//' "$work/cut.txt" > "$work/cut.lines"
check "interrupted: two lines" "$(wc -l < "$work/cut.lines")" 2
check "interrupted: the line was ended" "$(head -n 1 "$work/cut.lines" | grep -c $'\033\\[K$')" 1
check "interrupted: the message" "$(tail -n 1 "$work/cut.lines")" \
    "minipath-tools: interrupted: $work/cut/picture.png was not written; its temporary file is removed"

exit $((failures > 0))
