#!/usr/bin/env bash
# Runs a reduced render of the demonstration scene under valgrind's memcheck:
# no invalid access, no use of an uninitialised value, and every allocation
# released by the time the program ends (the world owns the scene through
# shared pointers, and everything must come down with it).
#
#   scripts/memcheck.sh [width [samples [bounces]]]     default: 40 2 5
#
# Builds render_driver (and its AVX2 compilation, where there is one and the
# processor has AVX2) with the default configuration (gcc-release) if needed.
# Installs valgrind (Debian) if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

args=("${1:-40}" "${2:-2}" "${3:-5}")
jobs=${JOBS:-2}

if ! command -v valgrind > /dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends valgrind
fi

cmake --preset gcc-release > /dev/null
drivers=(render_driver)
# and the AVX2 compilation of the same, where the build has one and this
# processor can run it
if grep -q 'render_driver_avx2' build-gcc-release/build.ninja && grep -qw avx2 /proc/cpuinfo; then
    drivers+=(render_driver_avx2)
fi
cmake --build --preset gcc-release -j "$jobs" --target "${drivers[@]}"

for driver in "${drivers[@]}"; do
    # Leaks of every kind count as errors, still reachable blocks included.
    valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
        "build-gcc-release/tests/$driver" "${args[@]}" > /dev/null
    echo "memcheck: $driver ${args[*]}: no errors, no leaks"
done
