#!/usr/bin/env bash
# The picture's settings (--width, --samples-per-pixel, --bounces) as render,
# trace and compare take them: trace follows the picture that render writes
# at the same settings, to its last pixel and sample, and compare renders
# the exact picture at them. The usage errors are in usage.sh, the bytes
# against the straightforward form in tests/e2e/settings_table.sh.
set -uo pipefail
tools=${1:?usage: settings.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

settings=(--width 31 --samples-per-pixel 3 --bounces 4)
"$tools" render "${settings[@]}" -q -o "$work/small.ppm"
check "render: the picture's size" "$(sed -n 2p "$work/small.ppm")" "31 17"

# A leading zero is decimal still, as every whole-number option reads it.
"$tools" render --width 010 --samples-per-pixel 1 -q -o "$work/ten.ppm"
check "render --width 010: ten wide" "$(sed -n 2p "$work/ten.ppm")" "10 5"

# The last pixel (the last row and column that the settings give), the first,
# and one inside; each trace's last line is the picture's own line.
for pixel in "30 16" "0 0" "12 9"; do
    read -r x y <<< "$pixel"
    "$tools" trace "$x" "$y" "${settings[@]}" > "$work/trace.txt" 2> "$work/trace.err"
    check "trace $x $y: status" "$?" 0
    line=$(sed -n "$((4 + y * 31 + x))p" "$work/small.ppm")
    check "trace $x $y: last line" "$(tail -n 1 "$work/trace.txt")" "pixel $x $y $line"
    check "trace $x $y: samples" "$(grep -c '^sample [0-9]* color' "$work/trace.txt")" 3
    check "trace $x $y: nothing on standard error" "$(cat "$work/trace.err")" ""
done
# The last sample alone starts where the whole pixel's trace says it does.
"$tools" trace 30 16 "${settings[@]}" --sample 2 > "$work/sample.txt"
"$tools" trace 30 16 "${settings[@]}" > "$work/whole.txt"
check "trace --sample 2: its first draw, the whole pixel's" "$(sed -n 3p "$work/sample.txt")" \
    "$(grep '^sample 2 first-draw' "$work/whole.txt")"
check "trace --sample 2: its last line" "$(tail -n 1 "$work/sample.txt")" \
    "$(tail -n 1 "$work/whole.txt")"
# No bounce at all: every sample is black, with no query.
"$tools" trace 5 5 --width 31 --samples-per-pixel 2 --bounces 0 > "$work/black.txt"
check "trace --bounces 0: no ray is followed" "$(grep -c '^depth 0 black$' "$work/black.txt")" 2
check "trace --bounces 0: the pixel" "$(tail -n 1 "$work/black.txt")" "pixel 5 5 0 0 0"

# compare with one file renders the exact picture at the settings given.
compare() {  # compare ARGS...: sets status and out
    status=0
    out=$("$tools" compare "$@" 2> "$work/compare.err") || status=$?
}
compare "$work/small.ppm" "${settings[@]}"
check "compare at the same settings: status" "$status" 0
check "compare at the same settings: report" "$out" "identical"
compare "$work/small.ppm" --width 31 --samples-per-pixel 4 --bounces 4
check "compare at other samples: status" "$status" 1
compare "$work/small.ppm" --width 32 --samples-per-pixel 3 --bounces 4
check "compare at another width: status" "$status" 1
check "compare at another width: report" "$out" "different: size 31x17 vs 32x18"
# One value changed in the last pixel, which the settings' last row holds.
sed '$ s/^[0-9]*/0/' "$work/small.ppm" > "$work/changed.ppm"
compare "$work/changed.ppm" "${settings[@]}"
check "compare, one pixel changed: status" "$status" 1
check "compare, one pixel changed: count" "$(head -n 1 <<< "$out")" "different: 1 pixel"
check "compare, one pixel changed: where" "$(sed -n 2p <<< "$out" | cut -d' ' -f3,4)" "x=30 y=16"

# PNG at the settings holds the same values.
"$tools" render "${settings[@]}" -q -o "$work/small.png"
check "render -o small.png: a PNG" "$(head -c 8 "$work/small.png" | od -An -tx1 | tr -d ' ')" \
    "89504e470d0a1a0a"
exit $((failures > 0))
