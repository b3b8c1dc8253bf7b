#!/usr/bin/env bash
# `minipath-tools scene` and `draws` as a user runs them: each listing agrees
# with the other and with a trace (the scene's draws end where the picture's
# first draw is; the draws from there are the trace's own lines), the
# sequence's first value and a far one are rand's, the ends of the options'
# ranges are taken and what lies beyond them is a usage error, and a listing
# that cannot be written is one line and status 1.
#
#   listings.sh path/to/minipath-tools path/to/minipath
set -uo pipefail
tools=${1:?usage: listings.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

# A guard against a hang only: the slowest run here, ten million lines or
# ten billion values stepped over, takes a few seconds in a Release build.
limit=$((120 * ${GUARD_FACTOR:-1}))

run() {  # run ARGS...: sets status, out (a file) and err
    status=0
    timeout "$limit" "$tools" "$@" > "$work/out" 2> "$work/err" || status=$?
    err=$(cat "$work/err")
}

# The scene: the format's line first, the ground next, and a closing line
# with the objects (as many as object lines) and the draws in all.
run scene
check "scene: status" "$status" 0
check "scene: nothing on standard error" "$err" ""
check "scene: first line" "$(head -n 1 "$work/out")" "minipath-scene 1"
check "scene: the ground" "$(sed -n 2p "$work/out")" \
    "object 0 center 0 0x0p+0 -1000 -0x1.f4p+9 0 0x0p+0 radius 1000 0x1.f4p+9 material lambertian albedo 0.5 0x1p-1 0.5 0x1p-1 0.5 0x1p-1 draws 0 0"
check "scene: last line" "$(tail -n 1 "$work/out")" "built objects 487 draws 0 4056"
check "scene: a line per object" "$(grep -c '^object ' "$work/out")" 487
check "scene: every other line a skipped cell" "$(grep -vcE '^(object|minipath-scene|built) ' "$work/out")" \
    "$(grep -c '^skipped cell -\?[0-9]* -\?[0-9]* draws [0-9]* 3$' "$work/out")"
cp "$work/out" "$work/scene"

# The picture's first pixel begins its draws where the scene's end, and
# the draws listed from there are the trace's lines, word for word.
run trace 0 0 --sample 0
check "trace 0 0: status" "$status" 0
check "trace 0 0: its first draw is where the scene's draws end" "$(sed -n 2p "$work/out")" \
    "pixel 0 0 first-draw $(tail -n 1 "$work/scene" | cut -d' ' -f6)"
grep '^draw ' "$work/out" > "$work/trace-draws"
run draws --from 4056 --count "$(wc -l < "$work/trace-draws")"
check "draws --from 4056: status" "$status" 0
check "draws --from 4056: the trace's draws" "$(tail -n +2 "$work/out")" "$(cat "$work/trace-draws")"

# The defaults: from the sequence's first value, 20 of them, the first
# rand's first, 1804289383, and so on from the first value of a new process.
run draws
check "draws: status" "$status" 0
check "draws: nothing on standard error" "$err" ""
check "draws: first line" "$(head -n 1 "$work/out")" "minipath-draws 1"
check "draws: 20 values" "$(($(wc -l < "$work/out") - 1))" 20
check "draws: the first value" "$(sed -n 2p "$work/out")" "draw 0 1804289383 0.8401877167634666 0x1.ae2d159cp-1"
check "draws: the 20th value" "$(tail -n 1 "$work/out")" "draw 19 1303455736 0.6069688759744167 0x1.36c49fep-1"
check "draws: indices from 0" "$(tail -n +2 "$work/out" | cut -d' ' -f2 | tr '\n' ' ')" "$(seq -s ' ' 0 19) "

# The ends of the ranges. The farthest start's value is the one that rand
# itself gives after ten billion calls.
run draws --from 10000000000 --count 2
check "--from 10000000000: status" "$status" 0
check "--from 10000000000: its values" "$(tail -n +2 "$work/out" | cut -d' ' -f1-3 | tr '\n' ' ')" \
    "draw 10000000000 652384632 draw 10000000001 1236485139 "
run draws --count 0
check "--count 0: status" "$status" 0
check "--count 0: the first line alone" "$(cat "$work/out")" "minipath-draws 1"
# (Ten million lines are 600 MB: counted as they go by, not kept.)
timeout "$limit" "$tools" draws --count 10000000 2> "$work/err" |
    awk 'END { print NR, $2 }' > "$work/out"
status=${PIPESTATUS[0]}
check "--count 10000000: status" "$status" 0
check "--count 10000000: as many lines, the last value's index 9999999" "$(cat "$work/out")" \
    "10000001 9999999"

# Usage errors: one line saying what is wrong, the usage, status 2, nothing
# listed.
draws_usage="Usage: minipath-tools draws [OPTIONS]"
scene_usage="Usage: minipath-tools scene [OPTIONS]"
cases=(
    "draws --from -1"          "--from: '-1' is not a whole number from 0 to 10000000000"          "$draws_usage"
    "draws --from 10000000001" "--from: '10000000001' is not a whole number from 0 to 10000000000" "$draws_usage"
    "draws --from 1e3"         "--from: '1e3' is not a whole number from 0 to 10000000000"         "$draws_usage"
    "draws --from"             "--from: 1 required K missing"                                      "$draws_usage"
    "draws --count 10000001"   "--count: '10000001' is not a whole number from 0 to 10000000"      "$draws_usage"
    "draws --count 1.5"        "--count: '1.5' is not a whole number from 0 to 10000000"           "$draws_usage"
    "draws --count abc"        "--count: 'abc' is not a whole number from 0 to 10000000"           "$draws_usage"
    "draws 5"                  "The following argument was not expected: 5"                        "$draws_usage"
    "scene --bogus"            "The following argument was not expected: --bogus"                  "$scene_usage"
    "scene extra"              "The following argument was not expected: extra"                    "$scene_usage"
)
for ((k = 0; k < ${#cases[@]}; k += 3)); do
    read -r -a words <<< "${cases[k]}"
    run "${words[@]}"
    check "'${cases[k]}': status" "$status" 2
    check "'${cases[k]}': what is wrong" "$(sed -n 1p "$work/err")" "minipath-tools: ${cases[k + 1]}"
    check "'${cases[k]}': usage" "$(sed -n 2p "$work/err")" "${cases[k + 2]}"
    check "'${cases[k]}': nothing listed" "$(wc -c < "$work/out")" 0
done

# Standard output full or closed: one line, status 1, and a long listing
# ends at once rather than run on into the void.
for listing in "scene" "draws" "draws --count 10000000"; do
    read -r -a words <<< "$listing"
    what=${words[0]}
    status=0
    timeout "$limit" "$tools" "${words[@]}" > /dev/full 2> "$work/err" || status=$?
    check "$listing, full disk: status" "$status" 1
    check "$listing, full disk: message" "$(cat "$work/err")" \
        "minipath-tools: cannot write the $what to standard output"
    status=0
    timeout "$limit" "$tools" "${words[@]}" 2> "$work/err" >&- || status=$?
    check "$listing, closed standard output: status" "$status" 1
    check "$listing, closed standard output: message" "$(cat "$work/err")" \
        "minipath-tools: cannot write the $what to standard output"
done

# A reader that has seen enough ends a long listing by SIGPIPE, silently,
# as it does any filter.
env --default-signal=PIPE timeout "$limit" "$tools" draws --count 10000000 2> "$work/err" |
    head -n 3 > "$work/head"
status=${PIPESTATUS[0]}
check "reader gone: ended by SIGPIPE" "$status" 141
check "reader gone: the reader got its lines" "$(wc -l < "$work/head")" 3
check "reader gone: no message" "$(cat "$work/err")" ""

# Both are listed in the companion's help.
# The digests that docs/listing-formats.md gives of whole listings.
documented=0
while IFS='|' read -r arguments lines digest; do
    documented=$((documented + 1))
    read -r -a words <<< "$arguments"
    run "${words[@]}"
    check "$arguments: the documented line count" "$(wc -l < "$work/out")" "$lines"
    check "$arguments: the documented SHA-256" "$(sha_of "$work/out")" "$digest"
done < <(sed -nE 's/^\| `minipath-tools ([^`]*)` \| ([0-9]+) \| `([0-9a-f]{64})` \|$/\1|\2|\3/p' \
    "$(dirname "$0")/../../docs/listing-formats.md")
check "the documented digests: both read" "$documented" 2

run --help
check "--help: lists scene" "$(grep -cE '^  scene +Print the demonstration scene' "$work/out")" 1
check "--help: lists draws" "$(grep -cE '^  draws +Print the program.s random sequence' "$work/out")" 1

exit $((failures > 0))
