#!/usr/bin/env bash
# The real executable, run as a user runs it: the full demonstration picture,
# byte for byte, its progress text and its exit status. The expected digests
# come from two independent implementations of the same rules on this C
# library (glibc 2.36). The picture is left in OUT_DIR/picture.ppm, only
# once it has passed, for the tests that read it rather than render it again.
set -euo pipefail

# Any words after the path run it, as an emulator does: full_render.sh
# OUT_DIR path/to/minipath qemu-x86_64-static -cpu Nehalem
usage="usage: full_render.sh OUT_DIR path/to/minipath [emulator and its options]"
out_dir=${1:?$usage}
minipath=${2:?$usage}
shift 2
runner=("$@")
expected_image=1414e953b1a8ea873479aba0b2befe22d11258378d639355d8d9395f775c5dab
expected_log=f68007e19de0b21b9166c7f9f717f282337835670a9bdb016789bbe1f59d6272

mkdir -p "$out_dir"
rm -f "$out_dir/picture.ppm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

# Arguments are ignored: the run with arguments must give the very same bytes.
status=0
"${runner[@]}" "$minipath" --width 10 -o picture.png extra > "$work/image.ppm" 2> "$work/log.txt" ||
    status=$?
check "exit status" "$status" 0
check "image SHA-256" "$(sha256sum < "$work/image.ppm" | cut -d' ' -f1)" "$expected_image"
check "image size" "$(wc -c < "$work/image.ppm")" 9064578
check "image lines" "$(wc -l < "$work/image.ppm")" 810003
check "progress SHA-256" "$(sha256sum < "$work/log.txt" | cut -d' ' -f1)" "$expected_log"

# The progress text: 675 lines counting down, each starting with a carriage
# return, then the closing line.
expected_progress=$(for ((n = 675; n >= 1; n--)); do printf '\rScanlines remaining: %d ' "$n"; done
                    printf '\rDone.                  \n')
check "progress text" "$(cat "$work/log.txt")" "$expected_progress"

((failures == 0)) && mv "$work/image.ppm" "$out_dir/picture.ppm"
exit $((failures > 0))
