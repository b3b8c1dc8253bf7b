#!/usr/bin/env bash
# A real PPM reader's view of the full picture: netpbm's pamfile reads it as
# a plain PPM of 1200 by 675 with maxval 255. Skipped (status 77) where
# netpbm is not installed.
set -euo pipefail
picture=${1:?usage: pamfile.sh path/to/picture.ppm}
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

if ! command -v pamfile > /dev/null; then
    echo "skipped: pamfile (Debian: netpbm) is not installed"
    exit 77
fi
check "pamfile" "$(pamfile "$picture")" "$picture:	PPM plain, 1200 by 675  maxval 255"
exit $((failures > 0))
