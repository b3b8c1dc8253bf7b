#!/usr/bin/env bash
# Runs the command given where the processor has AVX2 (and the operating
# system keeps its registers, which the kernel's flags already say); exits
# 77, which ctest takes for a skipped test, elsewhere.
set -euo pipefail

if ! grep -qw avx2 /proc/cpuinfo 2> /dev/null; then
    echo "this processor has no AVX2: the AVX2 compilation cannot run here"
    exit 77
fi
exec "$@"
