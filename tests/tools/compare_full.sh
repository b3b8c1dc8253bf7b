#!/usr/bin/env bash
# compare with one picture renders the exact picture in memory: minipath's
# own output is identical to it, in plain text, as raw bytes and at 16 bits
# (netpbm's conversions), and as PNG against the picture rendered on one
# thread; and a copy with one value planted one step off is different at
# that pixel alone, with the difference picture marking it. The four
# comparisons run at once. minipath's picture is the one that
# executable.full_render left (PICTURE).
set -uo pipefail
usage="usage: compare_full.sh path/to/minipath-tools path/to/minipath PICTURE"
tools=${1:?$usage}
picture=${3:?$usage}
source "$(dirname "$0")/common.sh"

for program in pamtopnm pamdepth pngtopnm pnmtoplainpnm pnmtopng; do
    command -v "$program" > /dev/null || { echo "skipped: $program (Debian: netpbm) is not installed"; exit 77; }
done

cp "$picture" "$work/minipath.ppm"
check "minipath: image SHA-256" "$(sha_of "$work/minipath.ppm")" "$expected_image"

# The planted fault: pixel (x=600, y=300), the line after the three of the
# header and 300 rows of 1200, its green one step off.
line=$((3 + 300 * 1200 + 600 + 1))
read -r red green blue < <(sed -n "${line}p" "$work/minipath.ppm")
planted=$((green == 255 ? 254 : green + 1))
awk -v line="$line" -v value="$red $planted $blue" 'NR == line { print value; next } { print }' \
    "$work/minipath.ppm" > "$work/planted.ppm"
pamdepth 65535 "$work/minipath.ppm" | pamtopnm > "$work/minipath_16.ppm"
pnmtopng "$work/minipath.ppm" > "$work/minipath.png"

declare -A pid status_of
"$tools" compare "$work/minipath.ppm" > "$work/plain.out" 2> "$work/plain.err" &
pid[plain]=$!
"$tools" compare - < "$work/minipath_16.ppm" > "$work/wide.out" 2> "$work/wide.err" &
pid[wide]=$!
"$tools" compare "$work/minipath.png" --threads 1 > "$work/png.out" 2> "$work/png.err" &
pid[png]=$!
"$tools" compare "$work/planted.ppm" --diff-image "$work/planted.png" > "$work/planted.out" 2> "$work/planted.err" &
pid[planted]=$!
for run in "${!pid[@]}"; do
    status=0
    wait "${pid[$run]}" || status=$?
    status_of[$run]=$status
done

check "minipath's picture: status" "${status_of[plain]}" 0
check "minipath's picture: identical" "$(cat "$work/plain.out")" identical
check "minipath's picture: nothing on standard error" "$(cat "$work/plain.err")" ""
check "at 16 bits, raw, on standard input: status" "${status_of[wide]}" 0
check "at 16 bits, raw, on standard input: identical" "$(cat "$work/wide.out")" identical
check "as PNG, on one thread: status" "${status_of[png]}" 0
check "as PNG, on one thread: identical" "$(cat "$work/png.out")" identical

# One value of 2430000 off by one: 10 log10(255^2 x 2430000) dB.
psnr=$(awk 'BEGIN { printf "%.2f", 10 * log(255 * 255 * 2430000) / log(10) }')
check "planted fault: status" "${status_of[planted]}" 1
check "planted fault: report" "$(cat "$work/planted.out")" "different: 1 pixel
first difference: x=600 y=300 A=($red $planted $blue) B=($red $green $blue)
largest channel difference: 1 of 255 (0.39%), at x=600 y=300 (green)
PSNR: $psnr dB
channel differences by size (of 255):
  1        1
  2-3      0
  4-7      0
  8-15     0
  16-31    0
  32-63    0
  64-127   0
  128-255  0"
check "planted fault: nothing on standard error" "$(cat "$work/planted.err")" ""
check "planted fault: one pixel of one step in the difference picture" \
    "$(pngtopnm "$work/planted.png" | pnmtoplainpnm | tail -n +4 | tr -s ' \n' '\n' | grep . | paste -d' ' - - - |
        grep -nE '^(0 128 255|0 255 255|0 255 0|255 128 0|255 0 0)$')" "$((300 * 1200 + 600 + 1)):0 128 255"

exit $((failures > 0))
