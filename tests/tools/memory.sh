#!/usr/bin/env bash
# render's peak memory at the largest width, 7680, on 1, 64 and 1024
# threads: under 1 GiB. Two renders each: a whole one with one sample and
# no bounce, which runs through every row (and every band of tiles) soon,
# its peak taken from the kernel once it has ended; and one with the most
# samples per pixel, which gives the helpers' results the most room, its peak
# (VmHWM) read once it is well under way (its second progress line, six
# seconds in), and then stopped.
set -uo pipefail
tools=${1:?usage: memory.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

limit_kib=$((1024 * 1024))
two_progress_lines() { (($(wc -l < "$work/progress") >= 3)); }

# peak_of COMMAND...: runs COMMAND, prints its status and its peak resident
# memory in KiB.
peak_of() {
    python3 -c '
import resource, subprocess, sys
status = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode
print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

for threads in 1 64 1024; do
    read -r status peak < <(peak_of "$tools" render --width 7680 --samples-per-pixel 1 --bounces 0 \
        --threads "$threads" -q)
    echo "$threads threads, the whole picture at one sample: peak resident memory $peak KiB"
    check "$threads threads, one sample: done" "$status" 0
    check "$threads threads, one sample: peak under 1 GiB" "$((${peak:-$limit_kib} < limit_kib))" 1

    "$tools" render --width 7680 --samples-per-pixel 100000 --threads "$threads" --progress \
        -o /dev/null 2> "$work/progress" &
    render=$!
    wait_for $((120 * ${GUARD_FACTOR:-1})) two_progress_lines
    check "$threads threads, the most samples: under way" "$?" 0
    peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$render/status")
    kill -TERM "$render"
    wait "$render"
    echo "$threads threads, the most samples: peak resident memory so far $peak KiB"
    check "$threads threads, the most samples: peak under 1 GiB" "$((${peak:-$limit_kib} < limit_kib))" 1
done
exit $((failures > 0))
