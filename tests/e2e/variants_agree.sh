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

run() {  # run NAME DRIVER ARGUMENTS...: the driver's output in $work/NAME, its errors shown
    local name=$1
    shift
    "$@" > "$work/$name" 2> "$work/$name.errors" && return 0
    local status=$?
    echo "FAIL: $* exited with status $status:"
    cat "$work/$name.errors"
    failures=$((failures + 1))
}

for size in "120 4 8" "200 12 50"; do
    for form in "" "--raw"; do
        # render_driver takes its arguments as separate words.
        # shellcheck disable=SC2086
        run baseline "$baseline" $form $size
        # shellcheck disable=SC2086
        run avx2 "$avx2" $form $size
        check "${form:-picture} at $size" "$(sha256sum < "$work/avx2" | cut -d' ' -f1)" \
            "$(sha256sum < "$work/baseline" | cut -d' ' -f1)"
    done
done

exit $((failures > 0))
