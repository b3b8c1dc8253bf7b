#!/usr/bin/env bash
# render onto standard output writes minipath's very bytes: the known digest
# of the full picture, and byte for byte what minipath itself writes in the
# same build (PICTURE, which executable.full_render left), with --progress
# lines on standard error and none in the picture.
set -uo pipefail
usage="usage: render_ppm.sh path/to/minipath-tools path/to/minipath PICTURE"
tools=${1:?$usage}
picture=${3:?$usage}
source "$(dirname "$0")/common.sh"

status=0
"$tools" render --progress > "$work/progress.ppm" 2> "$work/progress.err" || status=$?
check "render --progress: status" "$status" 0
check "render --progress: image SHA-256" "$(sha_of "$work/progress.ppm")" "$expected_image"
check "render --progress: minipath's bytes" "$(cmp "$work/progress.ppm" "$picture" && echo same)" same

# Plain lines: the opening one, those while it renders with rows that only
# grow, and the closing one; no carriage return or terminal control. How
# many come while it renders depends on how long it takes: that they come
# every three seconds is progress_meter_test's, on its own clock.
lines=$(wc -l < "$work/progress.err")
check "render --progress: opening line" "$(sed -n 1p "$work/progress.err")" \
    "minipath-tools: rendering 1200 x 675 pixels, 50 samples each"
check "render --progress: closing line" \
    "$(tail -n 1 "$work/progress.err" | grep -cE "^minipath-tools: rendered 675 rows in $time_taken, $rate\$")" 1
middle=""
((lines > 2)) && middle=$(sed -n "2,$((lines - 1))p" "$work/progress.err")
check "render --progress: every middle line" \
    "$(grep -vE "^minipath-tools: [0-9]+ of 675 rows, $rate, $time_left left\$" <<< "$middle" | grep -c .)" 0
check "render --progress: rows only grow" "$({ grep -oE '[0-9]+ of 675' <<< "$middle" || true; } | cut -d' ' -f1 | sort -n -c && echo yes)" yes
check "render --progress: plain text only" "$(tr -d '\n' < "$work/progress.err" | tr -d '[:print:]' | wc -c)" 0

exit $((failures > 0))
