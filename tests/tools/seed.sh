#!/usr/bin/env bash
# --seed K: the samples drawn from the sequence that srand(K) starts. Each
# seed gives one picture on every thread count, and trace follows it to the
# last pixel; another seed, or none, gives another picture of the same
# scene; and the draws start at that sequence's first value. The usage
# errors are in usage.sh.
set -uo pipefail
tools=${1:?usage: seed.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

settings=(--width 31 --samples-per-pixel 3 --bounces 4)
# The largest seed starts negative in the library's word, 2^31 just so.
for seed in 7 2147483648 4294967295; do
    for threads in 1 3 8; do
        "$tools" render "${settings[@]}" --seed "$seed" --threads "$threads" -q \
            -o "$work/seed-$seed-$threads.ppm"
        check "--seed $seed --threads $threads: status" "$?" 0
    done
    check "--seed $seed: 3 threads, the bytes of 1" "$(sha_of "$work/seed-$seed-3.ppm")" \
        "$(sha_of "$work/seed-$seed-1.ppm")"
    check "--seed $seed: 8 threads, the bytes of 1" "$(sha_of "$work/seed-$seed-8.ppm")" \
        "$(sha_of "$work/seed-$seed-1.ppm")"
    # trace follows the seeded picture: its last line is the picture's own.
    "$tools" trace 30 16 "${settings[@]}" --seed "$seed" > "$work/trace.txt"
    check "trace 30 16 --seed $seed: the picture's last pixel" "$(tail -n 1 "$work/trace.txt")" \
        "pixel 30 16 $(tail -n 1 "$work/seed-$seed-1.ppm")"
done

"$tools" render "${settings[@]}" -q -o "$work/unseeded.ppm"
check "no seed: status" "$?" 0
"$tools" render "${settings[@]}" --seed 1 -q -o "$work/seed-1.ppm"
check "--seed 1: status" "$?" 0
different() { [[ $(sha_of "$1") != $(sha_of "$2") ]] && echo different || echo same; }
check "seeds 7 and 4294967295: different pictures" \
    "$(different "$work/seed-7-1.ppm" "$work/seed-4294967295-1.ppm")" different
# Seed 1 is rand's own start, where the scene drew: not where the scene's
# draws leave the sequence, as without a seed.
check "--seed 1 and no seed: different pictures" \
    "$(different "$work/seed-1.ppm" "$work/unseeded.ppm")" different
check "every seeded picture: the settings' size" \
    "$(sed -n 2p "$work/seed-7-1.ppm") $(sed -n 2p "$work/seed-1.ppm")" "31 17 31 17"

# The first pixel's first draw is the seeded sequence's first value: rand's
# first after srand(K), as glibc gives it (written here, so that a seed
# misread anywhere between the command line and srand shows), and as
# draws --seed K lists it. A leading zero is still decimal.
first_values=(7 1045618677 2147483648 1336741213 4294967295 254925627 010 1215069295)
for ((k = 0; k < ${#first_values[@]}; k += 2)); do
    seed=${first_values[k]} value=${first_values[k + 1]}
    "$tools" trace 0 0 "${settings[@]}" --seed "$seed" > "$work/first.txt"
    check "trace 0 0 --seed $seed: its first draw" "$(sed -n 2p "$work/first.txt")" \
        "pixel 0 0 first-draw 0"
    check "trace 0 0 --seed $seed: the first value" \
        "$(grep -m 1 '^draw 0 ' "$work/first.txt" | cut -d' ' -f3)" "$value"
    check "draws --seed $seed: the same line" "$("$tools" draws --seed "$seed" --count 1 | sed -n 2p)" \
        "$(grep -m 1 '^draw 0 ' "$work/first.txt")"
done
exit $((failures > 0))
