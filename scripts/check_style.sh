#!/usr/bin/env bash
# The conventions that the tree keeps: every C++ file as .clang-format lays
# it out, and src/ and tools/ clean under .clang-tidy's checks. Both tools
# are pinned to version 14 (Debian's clang-format-14 and clang-tidy-14), so
# that a newer release's other opinions do not fail the tree.
#
#   scripts/check_style.sh           check, and say where the tree departs
#   scripts/check_style.sh --fix     lay the files out again (clang-format only)
set -uo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
tidy=run-clang-tidy-14
for program in "$format" "$tidy" clang-tidy-14; do
    command -v "$program" > /dev/null ||
        { echo "check_style.sh: $program is not installed (Debian: clang-format-14, clang-tidy-14)" >&2; exit 2; }
done

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
    "$format" -i "${sources[@]}"
    exit 0
fi

status=0
echo "clang-format: ${#sources[@]} files"
if ! "$format" --dry-run --Werror "${sources[@]}"; then
    echo "clang-format: files depart from .clang-format (scripts/check_style.sh --fix lays them out)"
    status=1
fi

# clang-tidy reads the compile commands of a configured build (clang's, so
# that the flags are the ones it understands); nothing needs to be built.
build=build-tidy
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
echo "clang-tidy: src/ and tools/"
if ! "$tidy" -clang-tidy-binary clang-tidy-14 -p "$build" -quiet \
    "$PWD/(src|tools)/.*\.cpp\$" > "$build/tidy.log" 2>&1 || grep -qE 'warning:|error:' "$build/tidy.log"; then
    grep -E 'warning:|error:' -A 3 "$build/tidy.log"
    echo "clang-tidy: findings above (a NOLINT with its reason is fine where a check is wrong)"
    status=1
fi
((status == 0)) && echo "style: clean"
exit "$status"
