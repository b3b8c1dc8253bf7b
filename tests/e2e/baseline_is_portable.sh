#!/usr/bin/env bash
# The program holds a compilation for AVX2 beside the one for every x86-64
# processor, and must run no instruction beyond the baseline unless the
# processor has AVX2. So no such instruction (any VEX-encoded one, and the
# few later ones that -mavx2 also lets the compiler use) may lie in a
# function that the baseline can reach:
# - a function of global or weak binding outside the avx2 namespace: the
#   linker keeps one copy of such a function, and the baseline may call it;
# - code that runs before or after main, on every processor: static
#   initializers and the destructors they register, found by name in the
#   executable and by section in the AVX2 library.
# Functions local to an AVX2 object, such as the compiler's clones, are
# reached only from that object.
#
#   baseline_is_portable.sh path/to/minipath path/to/libminipath_core_avx2.a [objdump [nm]]
set -euo pipefail

binary=${1:?usage: baseline_is_portable.sh minipath libminipath_core_avx2.a [objdump [nm]]}
library=${2:?usage: baseline_is_portable.sh minipath libminipath_core_avx2.a [objdump [nm]]}
objdump=${3:-objdump}
nm=${4:-nm}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

# Prints "address<TAB>name" of every function in objdump's listing ($1) that
# holds an instruction beyond the baseline. tzcnt is not among them: the
# baseline's own __builtin_ctz uses it, and a processor without it runs it
# as bsf, which gives the same result for the nonzero values it is used on.
beyond_baseline() {
    awk '
        /^[0-9a-f]+ <.*>:$/ { address = $1; name = substr($0, length($1) + 2); next }
        /:\t(v[a-z]|\{vex)/ || /%[yz]mm/ ||
        /:\t(popcnt|lzcnt|movbe|crc32|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx) / {
            if (!(address in seen)) { seen[address] = 1; print address "\t" name }
        }' "$1"
}

"$objdump" -d --no-show-raw-insn -C "$binary" > "$work/listing"
beyond_baseline "$work/listing" > "$work/beyond"
# Addresses of the functions of global or weak binding.
"$nm" --defined-only "$binary" | awk '$2 ~ /^[TW]$/ { print $1 }' | sort -u > "$work/shared"

avx2_functions=$(grep -c 'avx2::' "$work/beyond" || true)
echo "functions of the AVX2 compilation with AVX instructions: $avx2_functions"
check "the AVX2 compilation uses AVX" "$((avx2_functions > 0))" 1

startup='_GLOBAL__|global constructors|global destructors|__static_initialization|__tcf_|module_ctor|module_dtor'
offenders=$(awk -F '\t' -v startup="$startup" 'NR == FNR { shared[$1] = 1; next }
    ($2 !~ /avx2::/ && ($1 in shared)) || $2 ~ startup { print $2 }' \
    "$work/shared" "$work/beyond")
check "no instruction beyond the baseline within its reach" "$offenders" ""

# The library's code for before and after main, whether or not it is linked
# in today (objdump notes sections that some members lack; that is no error).
"$objdump" -d --no-show-raw-insn -C -j .text.startup -j .text.exit "$library" \
    > "$work/library" 2> /dev/null || true
check "no instruction beyond the baseline in the library's startup code" \
    "$(beyond_baseline "$work/library" | cut -f2)" ""

exit $((failures > 0))
