#!/usr/bin/env bash
# `minipath-tools trace` as a user runs it: for a table of pixels of the full
# picture (the sky, the ground, each material, small and large, and the
# corners), the trace's last line is the picture's own line for that pixel;
# a sample's trace starts where the whole pixel's says it does; bad
# coordinates are usage errors. Each trace renders up to its pixel, so the
# pixels of the lower rows cost most: they are a set of their own.
#
#   trace.sh path/to/minipath-tools path/to/minipath PICTURE upper|lower
#
# PICTURE is minipath's, as executable.full_render left it; upper: the
# pixels down to row 240, --sample and the usage errors; lower: the rest.
set -uo pipefail
usage="usage: trace.sh path/to/minipath-tools path/to/minipath PICTURE upper|lower"
tools=${1:?$usage}
picture=${3:?$usage}
set_of_pixels=${4:?$usage}
source "$(dirname "$0")/common.sh"

cp "$picture" "$work/picture.ppm"
check "the picture" "$(sha_of "$work/picture.ppm")" "$expected_image"

# pixel as "X Y", and what its first sample's primary ray meets
case $set_of_pixels in
    upper)
        pixels=(
            "100 120"  "sky"
            "250 240"  "a small diffuse sphere"
            "1150 180" "a small glass sphere"
            "400 180"  "the large matte sphere"
            "700 240"  "the large metal sphere"
            "550 240"  "the large glass sphere"
            "0 0"      "the top left corner"
            "1199 0"   "the top right corner"
        ) ;;
    lower)
        pixels=(
            "400 300"  "the ground"
            "450 450"  "a small metal sphere"
            "0 674"    "the bottom left corner"
            "1199 674" "the bottom right corner"
        ) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
# Several at a time: each renders up to its pixel first.
for ((k = 0; k < ${#pixels[@]}; k += 2)); do
    read -r x y <<< "${pixels[k]}"
    "$tools" trace "$x" "$y" > "$work/trace-$x-$y.txt" 2> "$work/trace-$x-$y.err" &
    (((k / 2) % 4 == 3)) && wait
done
wait
for ((k = 0; k < ${#pixels[@]}; k += 2)); do
    read -r x y <<< "${pixels[k]}"
    line=$(sed -n "$((4 + y * 1200 + x))p" "$work/picture.ppm")
    check "${pixels[k + 1]} ($x, $y): last line" "$(tail -n 1 "$work/trace-$x-$y.txt")" "pixel $x $y $line"
    check "${pixels[k + 1]} ($x, $y): first line" "$(head -n 1 "$work/trace-$x-$y.txt")" "minipath-trace 1"
    check "${pixels[k + 1]} ($x, $y): nothing on standard error" "$(cat "$work/trace-$x-$y.err")" ""
done

[[ $set_of_pixels == upper ]] || exit $((failures > 0))

# The large glass sphere's pixel: sample 7 alone starts where the whole
# pixel's trace says sample 7 starts, and ends the same.
"$tools" trace 550 240 --sample 7 > "$work/sample.txt"
check "--sample 7: its first draw" "$(sed -n 3p "$work/sample.txt")" \
    "$(grep '^sample 7 first-draw' "$work/trace-550-240.txt")"
check "--sample 7: only sample 7" "$(grep -c '^sample [0-9]* color' "$work/sample.txt")" 1
check "--sample 7: its last line" "$(tail -n 1 "$work/sample.txt")" "$(tail -n 1 "$work/trace-550-240.txt")"

usage="Usage: minipath-tools trace [OPTIONS] X Y"
cases=(
    "trace 1200 0"          "X: '1200' is not a whole number from 0 to 1199"
    "trace 0 -1"            "Y: '-1' is not a whole number from 0 to 674"
    "trace 0 675"           "Y: '675' is not a whole number from 0 to 674"
    "trace 5 5 --sample 50" "--sample: '50' is not a whole number from 0 to 49"
    "trace 5"               "Y is required"
    "trace 5 5 5"           "The following argument was not expected: 5"
)
for ((k = 0; k < ${#cases[@]}; k += 2)); do
    status=0
    # The arguments are separate words.
    # shellcheck disable=SC2086
    timeout 10 "$tools" ${cases[k]} > "$work/out" 2> "$work/err" || status=$?
    check "${cases[k]}: status" "$status" 2
    check "${cases[k]}: message" "$(head -n 1 "$work/err")" "minipath-tools: ${cases[k + 1]}"
    check "${cases[k]}: usage" "$(sed -n 2p "$work/err")" "$usage"
    check "${cases[k]}: nothing on standard output" "$(wc -c < "$work/out")" 0
done

exit $((failures > 0))
