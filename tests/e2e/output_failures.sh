#!/usr/bin/env bash
# When the picture cannot be written the program must say so and fail, and
# promptly: not render on for minutes into a stream that takes nothing.
set -uo pipefail

minipath=${1:?usage: output_failures.sh path/to/minipath}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
last_line() { tr '\r' '\n' < "$1" | tail -n 1; }
# A render that would not stop is ended after a minute (GUARD_FACTOR minutes:
# the slower builds set it).
limit=$((60 * ${GUARD_FACTOR:-1}))

# A full disk. The whole render takes minutes; a failure must end it in a
# few seconds at most (within the row being written).
status=0
timeout "$limit" "$minipath" > /dev/full 2> "$work/full.txt" || status=$?
check "full disk: exit status" "$status" 1
check "full disk: message" "$(last_line "$work/full.txt")" \
    "minipath: cannot write the image to standard output: No space left on device"

# A closed standard output.
status=0
timeout "$limit" "$minipath" >&- 2> "$work/closed.txt" || status=$?
check "closed output: exit status" "$status" 1
check "closed output: message" "$(last_line "$work/closed.txt")" \
    "minipath: cannot write the image to standard output: Bad file descriptor"

# A reader that stops early: with SIGPIPE at its default the program ends
# silently by that signal, as console programs do (128 + 13).
env --default-signal=PIPE timeout "$limit" "$minipath" 2> "$work/pipe.txt" | head -c 100 > "$work/head.txt"
status=${PIPESTATUS[0]}
check "broken pipe: ended by SIGPIPE" "$status" 141
check "broken pipe: reader got its bytes" "$(wc -c < "$work/head.txt")" 100
check "broken pipe: no message" "$(grep -c minipath "$work/pipe.txt")" 0

# With SIGPIPE ignored (as some shells and services start programs), the write
# fails instead, and the failure is reported like any other.
status=0
( trap '' PIPE; timeout "$limit" "$minipath" 2> "$work/ignored.txt" | head -c 100 > /dev/null; exit "${PIPESTATUS[0]}" ) || status=$?
check "ignored SIGPIPE: exit status" "$status" 1
check "ignored SIGPIPE: message" "$(last_line "$work/ignored.txt")" \
    "minipath: cannot write the image to standard output: Broken pipe"

exit $((failures > 0))
