#!/usr/bin/env bash
# The default thread count follows the CPUs that the process may run on, not
# the machine's: under taskset on one CPU, then on two, --stats says 1 and 2
# threads, and each render writes the very bytes of the picture. Skipped
# (status 77) without taskset, or with a single CPU to run on.
set -uo pipefail
tools=${1:?usage: affinity.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

if ! command -v taskset > /dev/null; then
    echo "skipped: taskset (Debian: util-linux) is not installed"
    exit 77
fi

# The CPUs this script may use, one a line, from a list such as "0-3,8,10-11".
allowed_cpus() {
    local list part parts
    list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
    IFS=, read -r -a parts <<< "$list"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
    done
}
mapfile -t cpus < <(allowed_cpus | head -n 2)
if ((${#cpus[@]} < 2)); then
    echo "skipped: this process may run on one CPU only"
    exit 77
fi

for ((n = 1; n <= ${#cpus[@]}; n++)); do
    chosen=$(IFS=,; echo "${cpus[*]:0:n}")
    label="taskset -c $chosen"
    status=0
    taskset -c "$chosen" "$tools" render --stats -q -o "$work/picture.ppm" 2> "$work/err" || status=$?
    check "$label: status" "$status" 0
    check "$label: image SHA-256" "$(sha_of "$work/picture.ppm")" "$expected_image"
    if ((n == 1)); then
        expected="threads: 1 (no helpers: the main thread traced every sample)"
    else
        expected="threads: 2 (1 helper)"
    fi
    check "$label: threads" "$(sed -n 1p "$work/err")" "$expected"
done

exit $((failures > 0))
