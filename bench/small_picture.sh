#!/usr/bin/env bash
# Times a porter's first picture, 300 pixels wide with 4 samples per pixel,
# against the full one, both through `minipath-tools render --threads 1`
# (one thread, as a port would first run): whole processes, alternating
# runs so that both see the same machine. Prints each run, the medians,
# and the small picture's share of the full one's time, which should be at
# most 1/100.
#
#   bench/small_picture.sh [runs]        (default 5)
set -euo pipefail

runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-gcc-release
(cd "$root" && cmake --preset gcc-release > /dev/null && cmake --build --preset gcc-release --target minipath-tools > /dev/null)
tools=$build/tools/minipath-tools
small=(--width 300 --samples-per-pixel 4)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # seconds ARGS...: wall time of one render at the settings ARGS
    local start end
    start=$(date +%s.%N)
    "$tools" render --threads 1 -q "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/full.times"
: > "$work/small.times"
for ((i = 1; i <= runs; i++)); do
    f=$(seconds)
    s=$(seconds "${small[@]}")
    echo "$f" >> "$work/full.times"
    echo "$s" >> "$work/small.times"
    printf 'run %d: full %6.2f s   300 wide, 4 samples %6.3f s\n' "$i" "$f" "$s"
done

full_median=$(median < "$work/full.times")
small_median=$(median < "$work/small.times")
printf 'median: full %.2f s, small %.3f s: the small picture takes 1/%.0f of the full one'"'"'s time\n' \
    "$full_median" "$small_median" "$(echo "$full_median / $small_median" | bc -l)"
