#!/usr/bin/env bash
# The program holds a compilation for AVX2 beside the one for every x86-64
# processor, and must not run an AVX instruction before it has asked the
# processor. So no AVX (VEX-encoded) instruction may lie in any function that
# the baseline can reach: one of global or weak binding outside the avx2
# namespace (the linker keeps one copy of such a function, and the baseline
# may call it), or a static initializer (which runs before main). Functions
# local to an AVX2 object, such as the compiler's clones, are reached only
# from that object.
set -euo pipefail

binary=${1:?usage: baseline_is_portable.sh path/to/minipath objdump nm}
objdump=${2:-objdump}
nm=${3:-nm}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

# Addresses of the functions of global or weak binding.
"$nm" --defined-only "$binary" | awk '$2 ~ /^[TW]$/ { print $1 }' | sort -u > "$work/shared"
# Address and name of every function with at least one AVX instruction.
"$objdump" -d --no-show-raw-insn -C "$binary" | awk '
    /^[0-9a-f]+ <.*>:$/ { address = $1; name = substr($0, length($1) + 2); next }
    /:\tv[a-z]/ || /%ymm/ { if (!(address in seen)) { seen[address] = 1; print address "\t" name } }
' > "$work/vex"

avx2_functions=$(grep -c 'avx2::' "$work/vex" || true)
echo "functions of the AVX2 compilation with AVX instructions: $avx2_functions"
check "the AVX2 compilation uses AVX" "$((avx2_functions > 0))" 1

offenders=$(awk -F '\t' 'NR == FNR { shared[$1] = 1; next }
    $2 !~ /avx2::/ && (($1 in shared) || $2 ~ /_GLOBAL__sub_I/) { print $2 }' \
    "$work/shared" "$work/vex")
check "no AVX instruction within reach of the baseline" "$offenders" ""

exit $((failures > 0))
