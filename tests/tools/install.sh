#!/usr/bin/env bash
# cmake --install puts minipath and minipath-tools side by side in PREFIX/bin,
# and the installed companion runs.
set -uo pipefail
build=${3:?usage: install.sh path/to/minipath-tools path/to/minipath build-folder version}
version=${4:?the project version}
source "$(dirname "$0")/common.sh"

status=0
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 || status=$?
check "install: status" "$status" 0
[[ $status -eq 0 ]] || sed 's/^/    /' "$work/install.log"
for program in minipath minipath-tools; do
    check "install: bin/$program" "$(test -x "$work/prefix/bin/$program" && echo installed)" installed
done
check "install: the companion runs" "$("$work/prefix/bin/minipath-tools" --version 2>&1)" "minipath-tools $version"

exit $((failures > 0))
