#!/usr/bin/env bash
# cmake --install puts minipath and minipath-tools side by side in PREFIX/bin
# and the formats' documents in PREFIX/share/doc/minipath, where the
# installed companion's --help names them; both installed programs run.
#
#   install.sh TOOLS MINIPATH BUILD VERSION: installs from the build BUILD.
#   install.sh TOOLS MINIPATH BUILD VERSION SOURCE: first runs the README's
#     configure and build commands, as its render section gives them, from
#     SOURCE into a new build folder, and installs from that: what a user
#     who follows the README has.
set -uo pipefail
build=${3:?usage: install.sh path/to/minipath-tools path/to/minipath build-folder version [source]}
version=${4:?the project version}
source_dir=${5:-}
source "$(dirname "$0")/common.sh"
docs="$(dirname "$0")/../../docs"

if [[ -n $source_dir ]]; then
    # The render section's one line: the packages, then the commands joined
    # by &&; those that run cmake are the configure and the build, each on
    # the folder "build", which here is a new one.
    line=$(grep -m 1 '^apt-get update && apt-get install -y cmake ninja-build g++' "$source_dir/README.md")
    build="$work/build"
    commands=0
    while IFS= read -r command; do
        read -r -a words <<< "$command"
        [[ ${words[0]} == cmake ]] || continue
        for ((w = 0; w < ${#words[@]}; w++)); do
            [[ ${words[w]} == build ]] && words[w]=$build
        done
        commands=$((commands + 1))
        status=0
        (cd "$source_dir" && "${words[@]}") > "$work/readme.log" 2>&1 || status=$?
        check "README: '$command': status" "$status" 0
        [[ $status -eq 0 ]] || tail -n 20 "$work/readme.log" | sed 's/^/    /'
    done <<< "${line// && /$'\n'}"
    check "README: a configure and a build" "$commands" 2
fi

prefix="$work/prefix with space"
status=0
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || status=$?
check "install: status" "$status" 0
[[ $status -eq 0 ]] || sed 's/^/    /' "$work/install.log"
for program in minipath minipath-tools; do
    check "install: bin/$program" "$(test -x "$prefix/bin/$program" && echo installed)" installed
done
for document in trace-format.md listing-formats.md diff-trace.md; do
    check "install: share/doc/minipath/$document" \
        "$(cmp "$prefix/share/doc/minipath/$document" "$docs/$document" && echo installed)" installed
done

# Both run from there: the companion writes a small picture, and minipath
# begins the demonstration's (its reader goes away after the header).
tools="$prefix/bin/minipath-tools"
check "installed: the companion runs" "$("$tools" --version 2>&1)" "minipath-tools $version"
status=0
"$tools" render --width 8 --samples-per-pixel 1 -o "$work/small.png" 2> "$work/err" || status=$?
check "installed: the companion renders" "$status $(head -c 4 "$work/small.png" | od -An -c | tr -d ' ')" \
    "0 211PNG"
env --default-signal=PIPE "$prefix/bin/minipath" 2> /dev/null | head -n 2 > "$work/start"
check "installed: minipath renders" "$(tr '\n' ' ' < "$work/start")" "P3 1200 675 "
for command in trace scene draws pixels diff-trace; do
    document=listing-formats.md
    [[ $command == trace ]] && document=trace-format.md
    [[ $command == diff-trace ]] && document=diff-trace.md
    check "installed: $command --help names the installed document" \
        "$("$tools" "$command" --help | grep -cF ": $prefix/share/doc/minipath/$document")" 1
done

exit $((failures > 0))
