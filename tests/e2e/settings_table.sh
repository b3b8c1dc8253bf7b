#!/usr/bin/env bash
# The picture at other settings (width, samples per pixel, bounces) is the
# straightforward form's at those settings, byte for byte: for a table of
# small settings (width 1, odd widths, no bounce and one, one sample), and
# for the settings in the README's table of digests, whose SHA-256 it
# asserts, so that the table cannot drift from what the program writes.
#
#   settings_table.sh README render_driver [minipath-tools]
#
# Each setting is rendered by `minipath-tools render` on one thread and on
# several, and compared with render_driver --straightforward on one. Where
# the companion is not built (the cross build has no libpng for its
# target), render_driver's own renders stand in for it: the grid on one
# thread and render_in_parallel, which render runs, on several. RUNNER, if
# set, is put before every program (an emulator).
set -uo pipefail
usage="usage: settings_table.sh README path/to/render_driver [path/to/minipath-tools]"
readme=${1:?$usage}
driver=${2:?$usage}
tools=${3:-}
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
read -r -a runner <<< "${RUNNER:-}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's rows: | width | samples | bounces | W × H | `digest` |
readme_rows=()
while read -r width samples bounces size digest; do
    readme_rows+=("$width $samples $bounces $size $digest")
done < <(sed -nE 's/^ *\| *([0-9]+) *\| *([0-9]+) *\| *([0-9]+) *\| *([0-9]+ × [0-9]+) *\| *`([0-9a-f]{64})` *\|$/\1 \2 \3 \4 \5/p' \
    "$readme" | sed -E 's/ × /x/')
check "the README has a table of digests" "$((${#readme_rows[@]} >= 3))" 1
# Every row of it is read: a row that the pattern above passes over (a
# mistyped digest, a missing column) fails rather than drops out.
check "every row of the README's table is read" \
    "$(grep -cE '^ *\| *[0-9]+ *\| *[0-9]+ *\| *[0-9]+ *\| *[0-9]+ × [0-9]+ *\|' "$readme")" \
    "${#readme_rows[@]}"

# Width 1 and odd widths, heights of 1 and 3, no bounce and one, one sample.
table=("1 1 0 1x1 -" "1 7 50 1x1 -" "2 3 2 2x1 -" "7 1 1 7x3 -" "16 3 0 16x9 -" "33 2 50 33x18 -"
       "64 1 3 64x36 -")
table+=("${readme_rows[@]}")

renders() {  # renders WIDTH SAMPLES BOUNCES: one render a line, "NAME COMMAND..."
    if [[ -n $tools ]]; then
        for threads in 1 3 8; do
            echo "render--threads-$threads $tools render --width $1 --samples-per-pixel $2 --bounces $3 --threads $threads -q"
        done
    else
        echo "grid $driver $1 $2 $3"
        for threads in 3 8; do
            echo "parallel-$threads $driver --threads $threads $1 $2 $3"
        done
    fi
}

for row in "${table[@]}"; do
    read -r width samples bounces size digest <<< "$row"
    setting="width $width, $samples samples, $bounces bounces"
    expected=$work/straightforward.ppm
    if ! "${runner[@]}" "$driver" --straightforward "$width" "$samples" "$bounces" > "$expected" 2> /dev/null; then
        check "$setting: the straightforward form renders" failed ok
        continue
    fi
    check "$setting: its size" "$(sed -n 2p "$expected" | tr ' ' x)" "$size"
    [[ $digest == - ]] || check "$setting: the README's SHA-256" "$(sha256sum < "$expected" | cut -d' ' -f1)" "$digest"
    while read -r name command; do
        read -r -a words <<< "$command"
        "${runner[@]}" "${words[@]}" > "$work/$name.ppm" 2> "$work/$name.err"
        status=$?
        check "$setting: $name: status" "$status" 0
        check "$setting: $name: the same bytes" "$(cmp -s "$work/$name.ppm" "$expected" && echo same)" same
    done < <(renders "$width" "$samples" "$bounces")
done
exit $((failures > 0))
