#!/usr/bin/env bash
# Runs a reduced render of the demonstration scene under valgrind's memcheck:
# no invalid access, no use of an uninitialised value, and every allocation
# released by the time the program ends (the world owns the scene through
# shared pointers, and everything must come down with it).
#
#   scripts/memcheck.sh [width [samples [bounces]]]     default: 40 2 5
#
# Builds render_driver with the default configuration (gcc-release) if needed,
# and runs it in both forms: through the grid and through the list alone.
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
cmake --build --preset gcc-release -j "$jobs" --target render_driver

for form in "" --straightforward; do
    # Leaks of every kind count as errors, still reachable blocks included.
    # shellcheck disable=SC2086
    valgrind --error-exitcode=1 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
        build-gcc-release/tests/render_driver $form "${args[@]}" > /dev/null
    echo "memcheck: render_driver $form ${args[*]}: no errors, no leaks"
done
