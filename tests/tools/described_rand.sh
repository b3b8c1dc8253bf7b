#!/usr/bin/env bash
# The C library's generator as docs/design.md describes it, coded from that
# text alone (described_rand.cpp), makes the sequence that `draws` lists:
# every value, and its draw to the bit. Ten thousand values reach past the
# 310 thrown away, many times round the ring of 31 words and across the
# edges of the program's blocks of 256, and into the picture's first draws.
#
#   described_rand.sh path/to/minipath-tools path/to/minipath path/to/described_rand
set -uo pipefail
tools=${1:?usage: described_rand.sh path/to/minipath-tools path/to/minipath path/to/described_rand}
described=${3:?the program coded from the description}
source "$(dirname "$0")/common.sh"

count=10000
status=0
"$tools" draws --count "$count" > "$work/listed" || status=$?
check "draws: status" "$status" 0
status=0
"$described" "$count" > "$work/described" || status=$?
check "described: status" "$status" 0

# draw N V DECIMAL HEX: the index, the value and the draw's every bit.
awk 'NR > 1 { print $2, $3, $5 }' "$work/listed" > "$work/listed.values"
check "described: as many values as listed" "$(wc -l < "$work/described")" "$count"
check "described: the first value differing from the listing, if any" \
    "$(paste -d '|' "$work/listed.values" "$work/described" |
        awk -F '|' '$1 != $2 { print "listed " $1 ", described " $2; exit }')" ""

exit $((failures > 0))
