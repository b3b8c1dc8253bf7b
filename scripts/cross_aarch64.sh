#!/usr/bin/env bash
# Cross-builds render_driver for 64-bit Arm, runs a reduced render under
# emulation and compares its bytes with the same render built for this machine.
#
#   scripts/cross_aarch64.sh [width [samples [bounces]]]     default: 160 8 10
#
# With CROSS_FULL=1 it also renders the full picture with minipath under
# emulation (many times slower than natively) and compares that too.
#
# Another processor is the sharpest test of exactness as a build property: the
# Arm compiler contracts a * b + c into one fused multiply-add unless told not to,
# and its C maths library is built separately. Installs (if missing) Debian's
# g++-aarch64-linux-gnu and qemu-user-static. GoogleTest is not installed for
# Arm, so the cross build makes render_driver only (MINIPATH_GTEST off).
set -euo pipefail
cd "$(dirname "$0")/.."

args=("${1:-160}" "${2:-8}" "${3:-10}")
jobs=${JOBS:-2}
sysroot=/usr/aarch64-linux-gnu
cross_dir=build-aarch64
native_dir=build-gcc-release

if ! command -v aarch64-linux-gnu-g++ > /dev/null || ! command -v qemu-aarch64-static > /dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends g++-aarch64-linux-gnu qemu-user-static
fi

cmake -S . -B "$cross_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=Release -DMINIPATH_GTEST=OFF
cmake --build "$cross_dir" -j "$jobs" --target render_driver minipath

cmake --preset gcc-release
cmake --build --preset gcc-release -j "$jobs" --target render_driver minipath

mismatches=0
compare() {  # compare NAME PROGRAM ARGS...: PROGRAM (in the build directory) on both machines
    local name=$1
    shift
    echo "$name $*: aarch64 under emulation, then x86-64"
    qemu-aarch64-static -L "$sysroot" "$cross_dir/$1" "${@:2}" > "$cross_dir/$name.ppm" 2> /dev/null
    "$native_dir/$1" "${@:2}" > "$native_dir/$name-for-aarch64.ppm" 2> /dev/null
    local arm x86
    arm=$(sha256sum < "$cross_dir/$name.ppm" | cut -d' ' -f1)
    x86=$(sha256sum < "$native_dir/$name-for-aarch64.ppm" | cut -d' ' -f1)
    printf '  %-8s %s\n' aarch64 "$arm" x86-64 "$x86"
    if [[ $arm == "$x86" ]]; then
        echo "  equal"
    else
        echo "  DIFFERENT: $(cmp "$cross_dir/$name.ppm" "$native_dir/$name-for-aarch64.ppm" | head -n 1)"
        mismatches=$((mismatches + 1))
    fi
}

compare reduced tests/render_driver "${args[@]}"
compare raw tests/render_driver --raw "${args[@]}"
[[ ${CROSS_FULL:-0} != 1 ]] || compare full minipath
exit $((mismatches > 0))
