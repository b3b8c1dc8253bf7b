#!/usr/bin/env bash
# trace renders up to its pixel before it writes a line: on a terminal it
# shows that render's progress, over the rows up to the pixel's, as render
# does, and closes the line once the pixel is reached; elsewhere it shows
# none. SIGINT and SIGTERM stop it as they stop render: the line is ended,
# one line says that nothing was written, and it ends by the signal (130,
# 143). The trace on standard output is the same bytes on a terminal or not.
set -uo pipefail
tools=${1:?usage: trace_progress.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"
if ! command -v script > /dev/null; then
    echo "FAIL: script (util-linux) is not installed"
    exit 1
fi
# A guard against a hang only.
limit=$((60 * ${GUARD_FACTOR:-1}))

# on_terminal TYPESCRIPT COMMAND: runs COMMAND (one string, for sh) with a
# pseudo-terminal for its standard streams, what it shows in TYPESCRIPT;
# sets status.
on_terminal() {
    status=0
    script -qec "$2" /dev/null < /dev/null > "$1" || status=$?
}

# A small picture's last pixel, to its end: the closing line, and the trace
# itself as it is made without a terminal.
small=(--width 300 --samples-per-pixel 4)
on_terminal "$work/small.txt" "timeout $limit '$tools' trace 299 167 ${small[*]} > '$work/small.trace'"
check "small, on a terminal: status" "$status" 0
status=0
timeout "$limit" "$tools" trace 299 167 "${small[@]}" > "$work/plain.trace" 2> "$work/plain.err" || status=$?
check "small, elsewhere: status" "$status" 0
check "small, elsewhere: no progress" "$(cat "$work/plain.err")" ""
check "small: the same trace on a terminal or not" \
    "$(cmp "$work/small.trace" "$work/plain.trace" && echo same)" same
check "small: the trace's last line" "$(tail -n 1 "$work/plain.trace" | cut -d' ' -f1-3)" "pixel 299 167"
tr '\r' '\n' < "$work/small.txt" | grep -v '^$' > "$work/small.lines"
check "small: the first drawing" "$(head -n 1 "$work/small.lines")" $'rendering: 0 of 168 rows\033[K'
check "small: the closing line" \
    "$(tail -n 1 "$work/small.lines" | grep -cE $'^rendered 168 rows in '"$time_taken, $rate"$'\033\\[K$')" 1

# The last pixel of a picture twice the full one's size, with twice its
# samples, which takes a minute or more to reach, stopped by SIGINT on a
# terminal after a few seconds: redrawn meanwhile, with the rows up to the
# pixel's row, its own included; then the line ended and the message on a
# line of its own.
large="--width 2400 --samples-per-pixel 100"
on_terminal "$work/cut.txt" \
    "timeout -s INT --preserve-status $((4 * ${GUARD_FACTOR:-1})) '$tools' trace 2399 1349 $large > '$work/cut.trace'"
check "SIGINT, on a terminal: status" "$status" 130
check "SIGINT, on a terminal: nothing on standard output" "$(wc -c < "$work/cut.trace")" 0
tr '\r' '\n' < "$work/cut.txt" | grep -v '^$' > "$work/cut.lines"
check "SIGINT, on a terminal: redrawn while rendering" \
    "$(grep -cE $'^rendering: [0-9]+ of 1350 rows, '"$rate, $time_left left"$'\033\\[K$' "$work/cut.lines" |
        awk '{ print ($1 >= 2) }')" 1
sed 's/\r$//' "$work/cut.txt" > "$work/cut.plain"
check "SIGINT, on a terminal: two lines" "$(wc -l < "$work/cut.plain")" 2
check "SIGINT, on a terminal: the line was ended" "$(head -n 1 "$work/cut.plain" | grep -c $'\033\\[K$')" 1
check "SIGINT, on a terminal: the message" "$(tail -n 1 "$work/cut.plain")" \
    "minipath-tools: interrupted: nothing was written"

# SIGTERM, elsewhere. (env sets the signals to their defaults, as bash
# ignores SIGINT in background jobs; pid is the command's own.)
for signal in INT TERM; do
    # shellcheck disable=SC2086  # the settings are separate words
    env --default-signal=INT,TERM "$tools" trace 2399 1349 $large > "$work/out" 2> "$work/err" &
    pid=$!
    sleep 2
    kill -s "$signal" "$pid"
    # shellcheck disable=SC2317  # called through wait_for
    ended() { ! kill -0 "$pid" 2> /dev/null; }
    wait_for "$limit" ended || kill -s KILL "$pid"
    status=0
    wait "$pid" || status=$?
    word=$([[ $signal == INT ]] && echo interrupted || echo terminated)
    check "SIG$signal: status" "$status" "$([[ $signal == INT ]] && echo 130 || echo 143)"
    check "SIG$signal: the message alone" "$(cat "$work/err")" "minipath-tools: $word: nothing was written"
    check "SIG$signal: nothing on standard output" "$(wc -c < "$work/out")" 0
done

exit $((failures > 0))
