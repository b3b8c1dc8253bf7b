#!/usr/bin/env bash
# `minipath-tools pixels` as a user runs it: at a small setting, every line's
# values are the picture's that `render` writes and its average the one that
# render_driver --raw prints; the ranges of draws follow one another from
# the scene's end to where the last pixel's trace ends; windows are the full
# listing's lines; the ends of --from and --count are taken and what lies
# beyond them is a usage error; a listing that cannot be written is one line
# and status 1. At the demonstration's settings the first pixel alone is
# listed at once, with the draws its trace shows.
#
#   pixels.sh path/to/minipath-tools path/to/minipath path/to/render_driver
set -uo pipefail
usage="usage: pixels.sh path/to/minipath-tools path/to/minipath path/to/render_driver"
tools=${1:?$usage}
driver=${3:?$usage}
source "$(dirname "$0")/common.sh"

# A guard against a hang only: every listing here takes well under a second.
limit=$((60 * ${GUARD_FACTOR:-1}))

run() {  # run ARGS...: sets status, out (a file) and err
    status=0
    timeout "$limit" "$tools" "$@" > "$work/out" 2> "$work/err" || status=$?
    err=$(cat "$work/err")
}

settings=(--width 31 --samples-per-pixel 3 --bounces 4)
run pixels "${settings[@]}"
check "pixels: status" "$status" 0
check "pixels: nothing on standard error" "$err" ""
check "pixels: first line" "$(sed -n 1p "$work/out")" "minipath-pixels 1"
check "pixels: the picture" "$(sed -n 2p "$work/out")" "picture 31 17 samples-per-pixel 3 bounces 4"
tail -n +3 "$work/out" > "$work/pixels"
check "pixels: a line for each pixel" "$(wc -l < "$work/pixels")" $((31 * 17))
check "pixels: every line's words" \
    "$(grep -cE '^pixel [0-9]+ [0-9]+ draws [0-9]+ [0-9]+ average( [^ ]+){6} bytes [0-9]+ [0-9]+ [0-9]+$' "$work/pixels")" \
    $((31 * 17))
check "pixels: in render order" "$(awk '$2 != (NR - 1) % 31 || $3 != int((NR - 1) / 31)' "$work/pixels")" ""

# The values are the picture's, every pixel, as render writes it.
"$tools" render "${settings[@]}" -q -o "$work/picture.ppm"
check "the values: render's picture" "$(cut -d' ' -f15-17 "$work/pixels")" \
    "$(tail -n +4 "$work/picture.ppm")"
# The averages, in %a, are the reference driver's (the same loop, its own
# sink) to the last bit.
"$driver" --raw 31 3 4 > "$work/raw" 2> /dev/null
check "the averages: render_driver --raw" "$(cut -d' ' -f9,11,13 "$work/pixels")" "$(cat "$work/raw")"

# The ranges of draws tile the sequence: the first begins where the scene's
# draws end, each where the one before ends, and the last ends where the
# last pixel's trace takes its last value.
check "the draws: each range begins where the one before ends" \
    "$(awk 'NR > 1 && $5 != end { print } { end = $5 + $6 }' "$work/pixels")" ""
check "the draws: the first pixel's begin after the scene's" "$(head -n 1 "$work/pixels" | cut -d' ' -f1-5)" \
    "pixel 0 0 draws 4056"
"$tools" trace 30 16 "${settings[@]}" > "$work/trace"
last_draw=$(grep '^draw ' "$work/trace" | tail -n 1 | cut -d' ' -f2)
check "the draws: the last pixel's end where its trace's last draw is" \
    "$(tail -n 1 "$work/pixels" | awk '{ print $5 + $6 }')" $((last_draw + 1))

# Windows: the full listing's lines, from --from, --count of them or to the
# picture's end.
windows=(
    "--count 1"               1    1
    "--from 12 9 --count 5"   292  5
    "--from 29 3 --count 4"   123  4
    "--from 30 16"            527  1
    "--from 0 15"             466  62
)
for ((k = 0; k < ${#windows[@]}; k += 3)); do
    read -r -a words <<< "${windows[k]}"
    run pixels "${settings[@]}" "${words[@]}"
    check "'${windows[k]}': status" "$status" 0
    check "'${windows[k]}': the header" "$(head -n 2 "$work/out")" \
        $'minipath-pixels 1\npicture 31 17 samples-per-pixel 3 bounces 4'
    check "'${windows[k]}': the full listing's lines" "$(tail -n +3 "$work/out")" \
        "$(sed -n "${windows[k + 1]},$((windows[k + 1] + windows[k + 2] - 1))p" "$work/pixels")"
done

# At the demonstration's settings, the first pixel alone: its draws begin at
# 4056, it takes as many as its trace shows, and its values are the
# trace's, which are the picture's.
run pixels --count 1
check "the demonstration's first pixel: status" "$status" 0
check "the demonstration's first pixel: the picture" "$(sed -n 2p "$work/out")" \
    "picture 1200 675 samples-per-pixel 50 bounces 50"
"$tools" trace 0 0 > "$work/trace"
check "the demonstration's first pixel: its draws, the trace's" \
    "$(tail -n 1 "$work/out" | cut -d' ' -f1-6)" \
    "pixel 0 0 draws 4056 $(grep -c '^draw ' "$work/trace")"
check "the demonstration's first pixel: its values, the trace's" \
    "$(tail -n 1 "$work/out" | cut -d' ' -f15-17)" "$(tail -n 1 "$work/trace" | cut -d' ' -f4-6)"

# Usage errors: one line saying what is wrong, the usage, status 2, nothing
# listed.
cases=(
    "--from 31 0"                 "--from X: '31' is not a whole number from 0 to 30"
    "--from 0 17"                 "--from Y: '17' is not a whole number from 0 to 16"
    "--from -1 0"                 "--from: '-1' is not a whole number from 0 to 7679"
    "--from 0 x"                  "--from: 'x' is not a whole number from 0 to 7679"
    "--from 3"                    "--from: 2 required X Y missing"
    "--count 0"                   "--count: '0' is not a whole number from 1 to 33177600"
    "--count 528"                 "--count: '528' is not a whole number from 1 to 527"
    "--from 30 16 --count 2"      "--count: '2' is not a whole number from 1 to 1"
    "--count 2.5"                 "--count: '2.5' is not a whole number from 1 to 33177600"
    "5"                           "The following argument was not expected: 5"
)
for ((k = 0; k < ${#cases[@]}; k += 2)); do
    read -r -a words <<< "${cases[k]}"
    run pixels "${settings[@]}" "${words[@]}"
    check "'${cases[k]}': status" "$status" 2
    check "'${cases[k]}': what is wrong" "$(sed -n 1p "$work/err")" "minipath-tools: ${cases[k + 1]}"
    check "'${cases[k]}': usage" "$(sed -n 2p "$work/err")" "Usage: minipath-tools pixels [OPTIONS]"
    check "'${cases[k]}': nothing listed" "$(wc -c < "$work/out")" 0
done
# The window is checked against the picture of the settings given, wherever
# they stand on the command line.
run pixels --from 31 0 --width 32 --samples-per-pixel 1
check "--from 31 0 before --width 32: status" "$status" 0

# Standard output full or closed: one line, status 1.
for output in full closed; do
    status=0
    if [[ $output == full ]]; then
        timeout "$limit" "$tools" pixels "${settings[@]}" > /dev/full 2> "$work/err" || status=$?
    else
        timeout "$limit" "$tools" pixels "${settings[@]}" 2> "$work/err" >&- || status=$?
    fi
    check "standard output $output: status" "$status" 1
    check "standard output $output: message" "$(cat "$work/err")" \
        "minipath-tools: cannot write the pixels to standard output"
done

# A reader that has seen enough ends the listing by SIGPIPE, silently.
env --default-signal=PIPE timeout "$limit" "$tools" pixels 2> "$work/err" | head -n 3 > "$work/head"
status=${PIPESTATUS[0]}
check "reader gone: ended by SIGPIPE" "$status" 141
check "reader gone: the reader got its lines" "$(wc -l < "$work/head")" 3
check "reader gone: no message" "$(cat "$work/err")" ""

run --help
check "--help: lists pixels" "$(grep -cE '^  pixels +Print the picture.s pixels' "$work/out")" 1

exit $((failures > 0))
