#!/usr/bin/env bash
# shellcheck disable=SC2034  # ppm_start and png_start are read by name, as ${!start}
# Which format render writes: --format in any case, else PNG for an output
# named *.png in any case, else PPM (*.ppm, *.pnm, no extension; any other
# extension needs --format, which usage.sh shows). Each case reads the first bytes only,
# through a pipe or a named pipe (written directly, never replaced), and the
# render then ends by SIGPIPE.
set -uo pipefail
tools=${1:?usage: formats.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

# A render that would not end by SIGPIPE is stopped after this long (the
# slower builds stretch it by GUARD_FACTOR).
limit=$((60 * ${GUARD_FACTOR:-1}))

# The first 16 bytes of each.
bytes=16
ppm_start=$(printf 'P3\n1200 675\n 255' | od -An -tx1 | tr -d ' \n')
png_start=89504e470d0a1a0a0000000d49484452  # the signature, then the IHDR chunk's length and type

# Each case: the options (@ stands for a named pipe in the scratch folder,
# with the name that follows it), and the format expected.
cases=(
    ""                        ppm
    "-o -"                    ppm
    "--format png"            png
    "--format PNG"            png
    "--format Ppm"            ppm
    "-o @picture.png"         png
    "-o @PICTURE.PNG"         png
    "-o @picture.ppm"         ppm
    "-o @picture"             ppm
    "--format ppm -o @a.png"  ppm
    "-f png -o @a.ppm"        png
    "-o @picture.pnm"         ppm
    "-f png -o @a.jpg"        png
    "-f ppm -o @frame.0001"   ppm
)
for ((k = 0; k < ${#cases[@]}; k += 2)); do
    options=${cases[k]} expected=${cases[k + 1]}
    read -r -a words <<< "$options"
    pipe=""
    for ((w = 0; w < ${#words[@]}; w++)); do
        if [[ ${words[w]} == @* ]]; then
            pipe="$work/$k-${words[w]#@}"
            mkfifo "$pipe"
            words[w]=$pipe
        fi
    done
    start=${expected}_start
    if [[ -n $pipe ]]; then
        env --default-signal=PIPE timeout "$limit" "$tools" render "${words[@]}" > /dev/null 2> "$work/err" &
        writer=$!
        got=$(head -c "$bytes" < "$pipe" | od -An -tx1 | tr -d ' \n')
        status=0
        wait "$writer" || status=$?
        check "'$options': still a named pipe" "$(stat -c %F "$pipe")" fifo
    else
        got=$(env --default-signal=PIPE timeout "$limit" "$tools" render "${words[@]}" 2> "$work/err" |
            head -c "$bytes" | od -An -tx1 | tr -d ' \n'; exit "${PIPESTATUS[0]}")
        status=$?
    fi
    check "'$options': $expected" "$got" "${!start}"
    check "'$options': ended by SIGPIPE" "$status" 141
    check "'$options': nothing on standard error" "$(cat "$work/err")" ""
done

exit $((failures > 0))
