#!/usr/bin/env bash
# shellcheck disable=SC2034  # the renders' pids are read by name, as ${!run}
# render into files: a PPM with minipath's bytes and a PNG whose decoded
# values are the PPM's, each under its name only when complete, with the
# permissions that the umask gives and nothing else left in its folder; and
# no progress, standard error being no terminal. The two renders run at once.
set -uo pipefail
tools=${1:?usage: render_files.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"
umask 022

mkdir "$work/ppm" "$work/png"
"$tools" render -o "$work/ppm/picture.ppm" 2> "$work/ppm.err" &
ppm=$!
"$tools" render -o "$work/png/picture.PNG" 2> "$work/png.err" &
png=$!

# While it renders, the name is not there yet; the bytes go to a hidden
# temporary file beside it.
wait_for 60 temporary_has_grown "$work/ppm"
check "while rendering: a temporary file" "$?" 0
check "while rendering: not under its name yet" "$(test -e "$work/ppm/picture.ppm" && echo there)" ""

for run in ppm png; do
    status=0
    wait "${!run}" || status=$?
    check "$run: status" "$status" 0
    check "$run: nothing on standard error" "$(wc -c < "$work/$run.err")" 0
done

check "ppm: image SHA-256" "$(sha_of "$work/ppm/picture.ppm")" "$expected_image"
check "ppm: alone in its folder" "$(listing "$work/ppm")" "picture.ppm "
check "ppm: permissions" "$(stat -c %a "$work/ppm/picture.ppm")" 644

# The PNG: 8-bit RGB, not interlaced (the IHDR chunk's bytes), and its
# values, as a reader decodes them, those of the PPM.
png_file="$work/png/picture.PNG"
check "png: signature and header" "$(head -c 16 "$png_file" | od -An -tx1 | tr -d ' \n')" \
    89504e470d0a1a0a0000000d49484452
check "png: 1200 x 675, 8-bit RGB, not interlaced" "$(tail -c +17 "$png_file" | head -c 13 | od -An -tx1 | tr -d ' \n')" \
    000004b0000002a30802000000
check "png: alone in its folder" "$(listing "$work/png")" "picture.PNG "
check "png: permissions" "$(stat -c %a "$png_file")" 644
if command -v pngtopnm > /dev/null; then
    # Plain PNM puts any number of values on a line: compare one a line.
    pngtopnm -plain "$png_file" | tr -s ' \n' '\n' > "$work/decoded.txt"
    tr -s ' \n' '\n' < "$work/ppm/picture.ppm" > "$work/expected.txt"
    check "png: decoded values equal the PPM's" "$(cmp "$work/decoded.txt" "$work/expected.txt" && echo equal)" equal
else
    echo "FAIL: pngtopnm (netpbm) is not installed"
    failures=$((failures + 1))
fi

exit $((failures > 0))
