#!/usr/bin/env bash
# render's peak memory at the largest width, 7680, with the most samples per
# pixel (which gives the helpers' results the most room), on 1, 64 and
# 1024 threads: under 1 GiB. The kernel's count of the process's peak
# resident memory (VmHWM) is read once the render is well under way (its
# second progress line, six seconds in), when everything that it keeps for
# the whole picture is in place; the render is then stopped.
set -uo pipefail
tools=${1:?usage: memory.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

limit_kib=$((1024 * 1024))
two_progress_lines() { (($(wc -l < "$work/progress") >= 3)); }
for threads in 1 64 1024; do
    "$tools" render --width 7680 --samples-per-pixel 100000 --threads "$threads" --progress \
        -o /dev/null 2> "$work/progress" &
    render=$!
    wait_for $((120 * ${GUARD_FACTOR:-1})) two_progress_lines
    check "$threads threads: under way" "$?" 0
    peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$render/status")
    kill -TERM "$render"
    wait "$render"
    echo "$threads threads: peak resident memory $peak KiB"
    check "$threads threads: peak memory under 1 GiB" "$((${peak:-$limit_kib} < limit_kib))" 1
done
exit $((failures > 0))
