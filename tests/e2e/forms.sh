#!/usr/bin/env bash
# The straightforward form (every query asks the object list, every draw
# calls rand itself) and the program's form write the same unquantised
# averages, to the last bit, serially and on threads, at two reduced settings
# of width, samples per pixel and bounces.
set -euo pipefail
driver=${1:?usage: forms.sh path/to/render_driver}
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

for setting in "40 2 5" "23 3 1"; do
    # The settings are separate words.
    # shellcheck disable=SC2086
    grid=$("$driver" --raw $setting 2> /dev/null | sha256sum)
    for form in "--straightforward" "--straightforward --threads 3" "--threads 3"; do
        # shellcheck disable=SC2086
        check "$form at $setting" "$("$driver" --raw $form $setting 2> /dev/null | sha256sum)" "$grid"
    done
done
exit $((failures > 0))
