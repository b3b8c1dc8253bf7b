#!/usr/bin/env bash
# Times the full demonstration render in its straightforward form (every
# query asks the object list, every draw calls the C library's rand) and in
# the program's form (the sphere grid, the lock-free copy of rand): one
# build, render_driver at the full size with and without --straightforward,
# alternating runs so that both see the same machine. Prints each run, the
# median of each form, their ratio, and both images' SHA-256, which must be
# equal.
#
#   bench/compare_forms.sh [runs]        (default 3; each straightforward run takes minutes)
set -euo pipefail

runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-gcc-release
(cd "$root" && cmake --preset gcc-release > /dev/null && cmake --build --preset gcc-release --target render_driver > /dev/null)
driver=$build/reference/render_driver
full=(1200 50 50)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seconds of wall time for one render, the image kept for the digest
time_render() {  # time_render IMAGE [--straightforward]
    local start end image=$1
    shift
    start=$(date +%s.%N)
    "$driver" "$@" "${full[@]}" > "$image" 2> /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/reference.times"
: > "$work/fast.times"
for ((i = 1; i <= runs; i++)); do
    r=$(time_render "$work/reference.ppm" --straightforward)
    f=$(time_render "$work/fast.ppm")
    echo "$r" >> "$work/reference.times"
    echo "$f" >> "$work/fast.times"
    printf 'run %d: straightforward %8.2f s   grid %6.2f s\n' "$i" "$r" "$f"
done

reference_median=$(median < "$work/reference.times")
fast_median=$(median < "$work/fast.times")
printf 'median: straightforward %.2f s, grid %.2f s, ratio %.1f\n' \
    "$reference_median" "$fast_median" "$(echo "$reference_median / $fast_median" | bc -l)"
reference_sha=$(sha256sum < "$work/reference.ppm" | cut -d' ' -f1)
fast_sha=$(sha256sum < "$work/fast.ppm" | cut -d' ' -f1)
echo "straightforward image SHA-256: $reference_sha"
echo "grid image SHA-256:            $fast_sha"
if [[ "$reference_sha" != "$fast_sha" ]]; then
    echo "the two forms wrote different images" >&2
    exit 1
fi
