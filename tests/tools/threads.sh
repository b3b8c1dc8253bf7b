#!/usr/bin/env bash
# Every thread count writes the very bytes of one thread: the full picture
# with --threads 1 (minipath's own loop), 2, 3 (an odd number of helpers),
# the default (one for each core this process may use), and 64, more than
# most machines have cores; and --stats says how many threads traced, with
# figures of the right form. One render after another, so that each has the
# cores it asks for.
set -uo pipefail
tools=${1:?usage: threads.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

samples=40500000
# The default, one thread for each core that this process may use, is what
# nproc counts when no OpenMP variable steers it.
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
for threads in 1 2 3 default 64; do
    if [[ $threads == default ]]; then
        label="the default"
        options=()
        threads=$((cores < 1024 ? cores : 1024))
    else
        label="--threads $threads"
        options=(--threads "$threads")
    fi
    status=0
    "$tools" render "${options[@]}" --stats -q -o "$work/picture.ppm" 2> "$work/err" || status=$?
    check "$label: status" "$status" 0
    check "$label: image SHA-256" "$(sha_of "$work/picture.ppm")" "$expected_image"
    if ((threads == 1)); then
        check "$label: the figures" "$(cat "$work/err")" \
            "threads: 1 (no helpers: the main thread traced every sample)"$'\n'"samples: $samples"
        continue
    fi
    helpers=$((threads - 1))
    check "$label: threads" "$(sed -n 1p "$work/err")" \
        "threads: $threads ($helpers helper$( ((helpers == 1)) || echo s))"
    check "$label: share taken ready-made" \
        "$(sed -n 2p "$work/err" | grep -cE "^samples taken ready-made: [0-9]+\.[0-9]% of $samples\$")" 1
    check "$label: helper traces" \
        "$(sed -n 3p "$work/err" | grep -cE '^helper traces per picture sample: [0-9]+\.[0-9]{2}$')" 1
    check "$label: own samples a pixel" \
        "$(sed -n 4p "$work/err" | grep -cE "^main thread's own samples per pixel: [0-9]+\.[0-9]{2}\$")" 1
    # The full picture's render is timed, and the main thread traces pixel
    # 0's samples and the helpers some: every time is a positive figure.
    positive='([1-9][0-9]*\.[0-9]+|0\.[0-9]*[1-9][0-9]*)'
    check "$label: time" \
        "$(sed -n 5p "$work/err" | grep -cE "^main thread's time: $positive s: its own samples $positive s, the rest \(helpers' results, adding, writing\) $positive s\$")" 1
    check "$label: time per own sample" \
        "$(sed -n 6p "$work/err" | grep -cE "^main thread's time per sample of its own: $positive ns\$")" 1
    check "$label: helpers' time per sample" \
        "$(sed -n 7p "$work/err" | grep -cE "^helpers' time per sample traced: $positive ns\$")" 1
    check "$label: time per sample taken whole" \
        "$(sed -n 8p "$work/err" | grep -cE "^main thread's time per sample in pixels taken whole: ($positive ns|no pixel was taken whole)\$")" 1
    check "$label: eight lines" "$(wc -l < "$work/err")" 8
done

exit $((failures > 0))
