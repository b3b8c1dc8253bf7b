#!/usr/bin/env bash
# The two compilations of the program, for every x86-64 processor and for
# those with AVX2, give the same picture and the same colours before
# quantisation, to the last bit, at a reduced size and at a size with more
# bounces and samples per pixel.
set -euo pipefail

baseline=${1:?usage: variants_agree.sh path/to/render_driver path/to/render_driver_avx2}
avx2=${2:?usage: variants_agree.sh path/to/render_driver path/to/render_driver_avx2}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

for size in "120 4 8" "200 12 50"; do
    # render_driver takes its arguments as separate words.
    # shellcheck disable=SC2086
    for form in "" "--raw"; do
        "$baseline" $form $size > "$work/baseline" 2> /dev/null
        "$avx2" $form $size > "$work/avx2" 2> /dev/null
        check "${form:-picture} at $size" "$(sha256sum < "$work/avx2" | cut -d' ' -f1)" \
            "$(sha256sum < "$work/baseline" | cut -d' ' -f1)"
    done
done

exit $((failures > 0))
