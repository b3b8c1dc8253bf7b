#!/usr/bin/env bash
# Runs the command given where the processor has AVX2 (and the operating
# system keeps its registers, which the kernel's flags already say); exits
# 77, which ctest takes for a skipped test, elsewhere. The command's own
# failures are failures, 77 among them.
set -uo pipefail

if ! grep -qw avx2 /proc/cpuinfo 2> /dev/null; then
    echo "this processor has no AVX2: the AVX2 compilation cannot run here"
    exit 77
fi
"$@"
status=$?
if [[ $status -eq 77 ]]; then
    echo "the command exited with 77, which is not a skip here"
    exit 1
fi
exit "$status"
