#!/usr/bin/env bash
# `minipath-tools diff-trace A B` as a user runs it, on a real trace and on
# copies of it written as a port may write one: the same by value whichever
# forms a listing writes, and where one hex digit of a ray's origin is
# changed, the report names that line, event and field, with the distance in
# ulps; listings of other lengths; standard input; and the statuses, 0 the
# same, 1 different, 2 trouble with one line on standard error.
#
#   diff_trace.sh path/to/minipath-tools path/to/minipath
set -uo pipefail
tools=${1:?usage: diff_trace.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

run() {  # run ARGS...: sets status, out and err
    status=0
    "$tools" "$@" > "$work/out" 2> "$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# A small picture's pixel: a trace of a few dozen lines, in a moment.
"$tools" trace 3 2 --width 8 --samples-per-pixel 2 > "$work/ours.trace" ||
    { echo "FAIL: the trace to compare could not be made"; exit 1; }
lines=$(wc -l < "$work/ours.trace")

# The same trace as a port that writes one form of each double writes it:
# the decimal forms alone, or the %a forms alone.
sed -E 's/ -?0x[^ ]+//g' "$work/ours.trace" > "$work/decimal.trace"
sed -E 's/ [^ ]+ (-?0x[^ ]+)/ \1/g' "$work/ours.trace" > "$work/hex.trace"
words=$(wc -w < "$work/ours.trace")
forms=$(grep -o ' -\?0x' "$work/ours.trace" | wc -l)
check "the copies: one word less for each double" "$(wc -w < "$work/decimal.trace") $(wc -w < "$work/hex.trace")" \
    "$((words - forms)) $((words - forms))"
check "the copies: no %a form left in the decimal one" "$(grep -c 0x "$work/decimal.trace")" 0
for pair in "ours ours" "ours decimal" "ours hex" "hex decimal"; do
    read -r a b <<< "$pair"
    run diff-trace "$work/$a.trace" "$work/$b.trace"
    check "$a against $b: status" "$status" 0
    check "$a against $b: report" "$out" "the same: $lines lines"
    check "$a against $b: nothing on standard error" "$err" ""
done

# One hex digit of the first ray's origin y changed, from ...dd9fb to
# ...ddafb: 256 doubles away. Where the decimal form stays, the report says
# which form differs.
ray_line=$(grep -n -m 1 '^ray ' "$work/ours.trace" | cut -d: -f1)
for copy in ours hex; do
    sed "${ray_line}s/0x1.f5595e1cdd9fbp+0/0x1.f5595e1cddafbp+0/" "$work/$copy.trace" > "$work/changed.trace"
    check "changed $copy: a digit changed" "$(cmp -s "$work/$copy.trace" "$work/changed.trace" || echo changed)" changed
    run diff-trace "$work/ours.trace" "$work/changed.trace"
    check "changed $copy: status" "$status" 1
    check "changed $copy: nothing on standard error" "$err" ""
    qualifier=""
    [[ $copy == ours ]] && qualifier=" in its %a form; the decimal forms agree"
    check "changed $copy: report" "$out" "line $ray_line, ray: origin y differs$qualifier
A: 1.958394891783995 0x1.f5595e1cdd9fbp+0
B: 1.958394891784052 0x1.f5595e1cddafbp+0
distance: 256 ulps, B the larger"
done

# Listings of other lengths; and standard input for either.
head -n 20 "$work/ours.trace" > "$work/short.trace"
run diff-trace "$work/ours.trace" - < "$work/short.trace"
check "B shorter, from standard input: status" "$status" 1
check "B shorter, from standard input: report" "$(head -n 1 "$work/out")" \
    "line 21: B ends after line 20; A goes on"
check "B shorter: A's next line, cut short" "$(sed -n 2p "$work/out" | cut -c 1-40)" \
    "A: $(sed -n 21p "$work/ours.trace" | cut -c 1-37)"
run diff-trace - "$work/ours.trace" < "$work/short.trace"
check "A shorter: report" "$(head -n 1 "$work/out")" "line 21: A ends after line 20; B goes on"

# Trouble: one line on standard error, status 2, and no report.
mkdir "$work/folder"
usage="Usage: minipath-tools diff-trace [OPTIONS] A B"
cases=(
    "$work/missing.trace|$work/ours.trace|minipath-tools: $work/missing.trace: cannot open: No such file or directory"
    "$work/ours.trace|$work/folder|minipath-tools: $work/folder: cannot read: Is a directory"
    "-|-|minipath-tools: B: standard input is A already, and can be read only once"
)
for row in "${cases[@]}"; do
    IFS='|' read -r a b message <<< "$row"
    run diff-trace "$a" "$b" < "$work/ours.trace"
    check "'$a' '$b': status" "$status" 2
    check "'$a' '$b': one line" "$err" "$message"
    check "'$a' '$b': no report" "$out" ""
done
head -c 2000000 /dev/zero > "$work/zeros"
run diff-trace "$work/ours.trace" "$work/zeros"
check "a file of no lines: status" "$status" 2
check "a file of no lines: one line" "$err" \
    "minipath-tools: $work/zeros: line 1 is longer than 1048576 bytes: not a listing"
run diff-trace "$work/ours.trace"
check "one file: status" "$status" 2
check "one file: what is wrong" "$(sed -n 1p "$work/err")" "minipath-tools: B is required"
check "one file: usage" "$(sed -n 2p "$work/err")" "$usage"
status=0
"$tools" diff-trace "$work/ours.trace" "$work/hex.trace" > /dev/full 2> "$work/err" || status=$?
check "standard output full: status" "$status" 2
check "standard output full: one line" "$(cat "$work/err")" \
    "minipath-tools: cannot write to standard output: No space left on device"

# Listed in the companion's help.
# The other listings: each the same as itself, and the pixels' listing with
# one pixel's count of draws changed, named by its line, event and field.
"$tools" scene > "$work/ours.scene"
"$tools" draws --count 300 > "$work/ours.draws"
"$tools" pixels --width 16 --samples-per-pixel 2 > "$work/ours.pixels"
for listing in scene draws pixels; do
    run diff-trace "$work/ours.$listing" "$work/ours.$listing"
    check "$listing against itself: status" "$status" 0
    check "$listing against itself: report" "$out" \
        "the same: $(wc -l < "$work/ours.$listing") lines"
done
sed '5 s/ draws \([0-9]*\) \([0-9]*\)/ draws \1 99/' "$work/ours.pixels" > "$work/drifted.pixels"
run diff-trace "$work/ours.pixels" "$work/drifted.pixels"
check "a pixel's draws changed: status" "$status" 1
check "a pixel's draws changed: report" "$out" \
    "line 5, pixel: draws number 2 of 2 differs
A: $(sed -n 5p "$work/ours.pixels" | cut -d' ' -f6)
B: 99
difference: B - A = $(($(sed -n 5p "$work/ours.pixels" | cut -d' ' -f6) * -1 + 99))"

run --help
check "--help: lists diff-trace" "$(grep -cE '^  diff-trace +Compare two listings' "$work/out")" 1

exit $((failures > 0))
