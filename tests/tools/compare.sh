#!/usr/bin/env bash
# shellcheck disable=SC2002  # cat makes the pipes, whose size compare cannot know beforehand
# compare as a user runs it, on small pictures: what it prints and its exit
# status (0 identical, 1 different, 2 trouble) for files, standard input
# and pipes; pictures that netpbm's own programs convert to raw, to 16 bits,
# back to plain text and to PNG (8 and 16 bits, interlaced or not) are
# identical to their source; every bad input is one line on standard error,
# status 2, nothing on standard output; the difference picture, PNG or PPM
# by its name, has the wrong pixel marked in the scale's colour and is
# written whole or not at all; and with one file, its size is checked
# before any render, and render's own pictures, PPM and PNG, are identical
# to the exact picture at their settings on every thread count.
set -uo pipefail
tools=${1:?usage: compare.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

for program in pamtopnm pamdepth pnmtoplainpnm pngtopnm pnmtopng; do
    command -v "$program" > /dev/null || { echo "skipped: $program (Debian: netpbm) is not installed"; exit 77; }
done

run() {  # run ARGS... [< input]: sets status, out, err
    status=0
    timeout 60 "$tools" compare "$@" > "$work/out" 2> "$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# A 16 x 12 picture whose every value is its own, and a copy with pixel
# (9, 5) one step greener.
picture() {  # picture GREEN_AT_9_5
    echo "P3"
    echo "# a comment, as any writer may put one"
    echo "16 12"
    echo "255"
    for ((y = 0; y < 12; y++)); do
        for ((x = 0; x < 16; x++)); do
            local green=$((x * 16))
            ((x == 9 && y == 5)) && green=$1
            echo "$((y * 20)) $green $(((x + y) * 9))"
        done
    done
}
cd "$work" || exit 1
picture 144 > a.ppm
picture 145 > b.ppm
pamtopnm a.ppm > a_raw.ppm                      # P6, one byte a sample
pamdepth 65535 a.ppm > a_16.ppm                 # P6, two bytes a sample, every value times 257
pnmtoplainpnm a_16.ppm > a_16_plain.ppm         # and back to text
# As PNG: 8 bits (netpbm writes what fits in 8 bits so), interlaced too;
# and a 16-bit picture one step above a_16 everywhere, which does not.
pnmtopng a.ppm > a.png
pnmtopng -interlace a.ppm > a_interlaced.png
pnmtopng b.ppm > b.png
{ sed -n 1,3p a_16_plain.ppm; tail -n +4 a_16_plain.ppm | tr -s ' \n' '\n' | grep . | awk '{ print $1 + 1 }'; } > fine.ppm
pnmtopng fine.ppm > fine.png
check "a.png: 8 bits" "$(od -An -tu1 -j 24 -N 1 a.png | tr -d ' ')" 8
check "fine.png: 16 bits" "$(od -An -tu1 -j 24 -N 1 fine.png | tr -d ' ')" 16
printf 'P3 17 12 255\n' > wide.ppm
for ((k = 0; k < 17 * 12; k++)); do echo "0 0 0"; done >> wide.ppm

different="different: 1 pixel
first difference: x=9 y=5 A=(100 144 126) B=(100 145 126)
largest channel difference: 1 of 255 (0.39%), at x=9 y=5 (green)
PSNR: 75.74 dB
channel differences by size (of 255):
  1        1
  2-3      0
  4-7      0
  8-15     0
  16-31    0
  32-63    0
  64-127   0
  128-255  0"

# On the scale of 65535, one step of 255 is 257 steps; the PSNR is the same.
different_16="different: 1 pixel
first difference: x=9 y=5 A=(25700 37008 32382) B=(100 145 126)
largest channel difference: 257 of 65535 (0.39%), at x=9 y=5 (green)
PSNR: 75.74 dB
channel differences by size (of 65535):
  1            0
  2-3          0
  4-7          0
  8-15         0
  16-31        0
  32-63        0
  64-127       0
  128-255      0
  256-511      1
  512-1023     0
  1024-2047    0
  2048-4095    0
  4096-8191    0
  8192-16383   0
  16384-32767  0
  32768-65535  0"

# Every channel of fine one step of 65535 above a_16: 576 differences of 1.
different_fine="different: 192 pixels
first difference: x=0 y=0 A=(1 1 1) B=(0 0 0)
largest channel difference: 1 of 65535 (0.0015%), at x=0 y=0 (red)
PSNR: 96.33 dB
channel differences by size (of 65535):
  1            576
  2-3            0
  4-7            0
  8-15           0
  16-31          0
  32-63          0
  64-127         0
  128-255        0
  256-511        0
  512-1023       0
  1024-2047      0
  2048-4095      0
  4096-8191      0
  8192-16383     0
  16384-32767    0
  32768-65535    0"

# Each case: the arguments, standard input's file, the status, the report.
cases=(
    "a.ppm a.ppm"              /dev/null  0 identical
    "a.ppm a_raw.ppm"          /dev/null  0 identical
    "a.ppm a_16.ppm"           /dev/null  0 identical
    "a_16_plain.ppm a_raw.ppm" /dev/null  0 identical
    "a.ppm b.ppm"              /dev/null  1 "$different"
    "a_16.ppm b.ppm"           /dev/null  1 "$different_16"
    "- b.ppm"                  a.ppm      1 "$different"
    "a.ppm -"                  b.ppm      1 "$different"
    "a.png a.ppm"              /dev/null  0 identical
    "a_interlaced.png a_16.ppm" /dev/null 0 identical
    "fine.png fine.ppm"        /dev/null  0 identical
    "a.ppm b.png"              /dev/null  1 "$different"
    "a_16.ppm b.png"           /dev/null  1 "$different_16"
    "fine.png a_16.ppm"        /dev/null  1 "$different_fine"
    "- b.ppm"                  a.png      1 "$different"
    "a.png -"                  b.png      1 "$different"
    "a.ppm wide.ppm"           /dev/null  1 "different: size 16x12 vs 17x12"
    "wide.ppm a.ppm"           /dev/null  1 "different: size 17x12 vs 16x12"
)
for ((k = 0; k < ${#cases[@]}; k += 4)); do
    arguments=${cases[k]} input=${cases[k + 1]} expected_status=${cases[k + 2]} expected=${cases[k + 3]}
    read -r -a words <<< "$arguments"
    run "${words[@]}" < "$input"
    check "'$arguments': status" "$status" "$expected_status"
    check "'$arguments': report" "$out" "$expected"
    check "'$arguments': nothing on standard error" "$err" ""
done

# Through a pipe, whose size is not known before it is read.
status=0
out=$(cat b.ppm | "$tools" compare a.ppm - 2> "$work/err") || status=$?
check "b through a pipe: status" "$status" 1
check "b through a pipe: report" "$out" "$different"
status=0
out=$(cat a_raw.ppm | "$tools" compare - a_16.ppm 2> "$work/err") || status=$?
check "raw a through a pipe: status" "$status" 0
check "raw a through a pipe: report" "$out" identical
status=0
out=$(cat fine.png | "$tools" compare - fine.ppm 2> "$work/err") || status=$?
check "16-bit PNG through a pipe: status" "$status" 0
check "16-bit PNG through a pipe: report" "$out" identical

# Bad input: each case is a file's name and its bytes (printf's format), or
# an argument as it is, then the line on standard error.
mkdir folder
printf 'P6 2 1 255\n\001\002\003' > short_raw.ppm
printf 'P6 4000000000 1 255\n' > wide_header.ppm
# PNGs cut where a chunk should begin (after the signature and the header's
# 25 bytes), inside the header, and with the header's CRC broken.
head -c 40 a.png > cut.png
head -c 20 a.png > cut_header.png
{ head -c 30 a.png; printf '\377'; tail -c +32 a.png; } > crc.png
bad=(
    missing.ppm         ""                                "missing.ppm: cannot open: No such file or directory"
    folder              ""                                "folder: cannot read: Is a directory"
    empty.ppm           ""                                "empty.ppm: empty: not a PPM picture"
    grey.ppm            'P5 1 1 255\n\000'                "grey.ppm: wrong magic number 'P5': not a PPM picture (P3 or P6)"
    png.ppm             '\211PNG\r\n'                     "png.ppm: truncated PNG: it ends after 6 bytes, inside the signature"
    not_png.ppm         '\211PNG\n\r\032\n'               "not_png.ppm: wrong magic number byte 0x89 'P': not a PPM picture (P3 or P6)"
    cut.png             ""                                "cut.png: truncated PNG: it ends after 40 bytes"
    cut_header.png      ""                                "cut_header.png: truncated PNG: it ends after 20 bytes, inside its IHDR chunk"
    crc.png             ""                                "crc.png: damaged PNG: IHDR: CRC error"
    short_raw.ppm       ""                                "short_raw.ppm: truncated: 2 x 1 pixels are 6 samples, but the 3 bytes after the header hold at most 3"
    short_plain.ppm     'P3 1 2 255\n1 2 3\n4 5\n\n\n\n'  "short_plain.ppm: truncated: it ends after 5 of 6 samples, before sample 5 (x=0 y=1, blue)"
    above.ppm           'P3 1 1 255 1 256 3'              "above.ppm: sample 1 (x=0 y=0, green) is 256, above maxval 255"
    raw_above.ppm       'P6 1 1 200\n\001\311\003'        "raw_above.ppm: sample 1 (x=0 y=0, green) is 201, above maxval 200"
    maxval_0.ppm        'P3 1 1 0 0 0 0'                  "maxval_0.ppm: maxval 0 is not 1 to 65535"
    maxval_65536.ppm    'P6 1 1 65536\n\000\000'          "maxval_65536.ppm: maxval 65536 is not 1 to 65535"
    negative.ppm        'P3 1 -2 255'                     "negative.ppm: the height is negative, at byte 6"
    words.ppm           'P3 width 1 255'                  "words.ppm: the width is not a decimal number: 'w' at byte 4"
    wide_header.ppm     ""                                "wide_header.ppm: the width 4000000000 is above 2147483647"
    huge.ppm            'P6 2147483647 2147483647 65535\n' "huge.ppm: 2147483647 x 2147483647 pixels are too many to hold"
    petabytes.ppm       'P6 2000000000 2000000 255\n\001' "petabytes.ppm: truncated: 2000000000 x 2000000 pixels are 12000000000000000 samples, but the 1 bytes after the header hold at most 1"
    two.ppm             'P3 1 1 1 0 0 0\nP3 1 1 1 0 0 0\n' "two.ppm: more after the last sample: 'P' at byte 16 (a file holds one picture)"
)
for ((k = 0; k < ${#bad[@]}; k += 3)); do
    file=${bad[k]} bytes=${bad[k + 1]} message=${bad[k + 2]}
    # shellcheck disable=SC2059  # the bytes are written as printf's format
    [[ -n $bytes || $file == empty.ppm ]] && printf "$bytes" > "$file"
    for order in "$file a.ppm" "a.ppm $file"; do
        read -r -a words <<< "$order"
        run "${words[@]}"
        check "'$order': status" "$status" 2
        check "'$order': nothing on standard output" "$out" ""
        check "'$order': what is wrong" "$err" "minipath-tools: $message"
    done
done

# The same through a pipe, where nothing is allocated before it arrives.
printf 'P6 2000000000 2000000 255\n\001\002' > petabytes.ppm
status=0
out=$(cat petabytes.ppm | "$tools" compare - a.ppm 2> "$work/err") || status=$?
check "petabytes through a pipe: status" "$status" 2
check "petabytes through a pipe: what is wrong" "$(cat "$work/err")" \
    "minipath-tools: standard input: truncated: it ends after 2 of 12000000000000000 samples, before sample 2 (x=0 y=0, blue)"
status=0
out=$(printf 'P3 1 1 255 1 2' | "$tools" compare a.ppm - 2> "$work/err") || status=$?
check "short through a pipe: status" "$status" 2
check "short through a pipe: what is wrong" "$(cat "$work/err")" \
    "minipath-tools: standard input: truncated: it ends after 2 of 3 samples, before sample 2 (x=0 y=0, blue)"

# Standard input that another program has partly read: only what is left
# of the file counts towards its size.
printf 'a line that another program reads first, longer than the samples\nP6 4 1 255\n\001\002\003' > after_a_line.ppm
status=0
(read -r _ && "$tools" compare - a.ppm) < after_a_line.ppm > "$work/out" 2> "$work/err" || status=$?
check "standard input partly read: status" "$status" 2
check "standard input partly read: what is wrong" "$(cat "$work/err")" \
    "minipath-tools: standard input: truncated: 4 x 1 pixels are 12 samples, but the 3 bytes after the header hold at most 3"

# The arguments themselves.
arguments_cases=(
    "- -"                          "minipath-tools: B: standard input is A already, and can be read only once"
)
for ((k = 0; k < ${#arguments_cases[@]}; k += 2)); do
    read -r -a words <<< "${arguments_cases[k]}"
    run "${words[@]}" < a.ppm
    check "'${arguments_cases[k]}': status" "$status" 2
    check "'${arguments_cases[k]}': nothing on standard output" "$out" ""
    check "'${arguments_cases[k]}': what is wrong" "$err" "${arguments_cases[k + 1]}"
done
usage_cases=(
    ""                   "minipath-tools: A is required"
    "a.ppm b.ppm c.ppm"  "minipath-tools: MORE: compares with --statistical only: give A and B at most"
    "a.ppm --diff-image" "minipath-tools: --diff-image: 1 required FILE missing"
    "a.ppm b.ppm --diff-image -"   "minipath-tools: --diff-image: - is not a file; standard output holds the report"
    "a.ppm b.ppm --diff-image where.jpg" "minipath-tools: --diff-image: 'where.jpg' is not a .ppm or .png name"
    "a.ppm b.ppm --diff-image where.png.gz" "minipath-tools: --diff-image: 'where.png.gz' is not a .ppm or .png name"
    "a.ppm b.ppm --threads 2"      "minipath-tools: --threads: sets the exact picture, which B leaves out: give A alone"
    "a.ppm --threads 1025"         "minipath-tools: --threads: '1025' is not a whole number from 0 to 1024"
)
for ((k = 0; k < ${#usage_cases[@]}; k += 2)); do
    read -r -a words <<< "${usage_cases[k]}"
    run "${words[@]}"
    check "'compare ${usage_cases[k]}': status" "$status" 2
    check "'compare ${usage_cases[k]}': what is wrong" "$(sed -n 1p "$work/err")" "${usage_cases[k + 1]}"
    check "'compare ${usage_cases[k]}': usage" "$(sed -n 2p "$work/err")" "Usage: minipath-tools compare [OPTIONS] A [B] [MORE...]"
done

# A report that cannot be written is trouble too.
status=0
"$tools" compare a.ppm b.ppm > /dev/full 2> "$work/err" || status=$?
check "report to a full disk: status" "$status" 2
check "report to a full disk: what is wrong" "$(cat "$work/err")" \
    "minipath-tools: cannot write to standard output: No space left on device"

# The difference picture: the wrong pixel blue (one step), the ring
# yellow, the rest grey; in a folder of its own, to see that nothing else
# is left there. Named as render -o takes names: PNG for .png in any case,
# raw PPM with the same values for .ppm and for a name without an extension.
mkdir pictures
for name in difference.ppm difference DIFFERENCE.PNG; do
    run a.ppm b.ppm --diff-image "pictures/$name"
    check "--diff-image $name: status" "$status" 1
    check "--diff-image $name: nothing on standard error" "$err" ""
done
run a.ppm b.ppm --diff-image pictures/difference.png
check "--diff-image: status" "$status" 1
check "--diff-image: report" "$out" "$different"
check "--diff-image: nothing on standard error" "$err" ""
check "--diff-image: only the pictures are left" "$(listing pictures)" "DIFFERENCE.PNG difference difference.png difference.ppm "
check "--diff-image .PNG: a PNG" "$(cmp pictures/difference.png pictures/DIFFERENCE.PNG && echo same)" same
for name in difference.ppm difference; do
    check "--diff-image $name: raw PPM, with the PNG's values" "$(pngtopnm pictures/difference.png | cmp - "pictures/$name" && echo same)" same
done
rm pictures/difference.ppm pictures/difference pictures/DIFFERENCE.PNG
pixel_of() {  # pixel_of PNG X Y: its values
    pngtopnm "$1" | pnmtoplainpnm | tail -n +4 | tr -s ' \n' '\n' | grep . |
        sed -n "$((3 * ($3 * 16 + $2) + 1)),$((3 * ($3 * 16 + $2) + 3))p" | tr '\n' ' '
}
check "--diff-image: 16 x 12" "$(pngtopnm pictures/difference.png | pnmtoplainpnm | sed -n 2p)" "16 12"
check "--diff-image: the wrong pixel" "$(pixel_of pictures/difference.png 9 5)" "0 128 255 "
for spot in "13 5" "15 11" "3 0" "5 9"; do
    read -r x y <<< "$spot"
    check "--diff-image: its ring at x=$x y=$y" "$(pixel_of pictures/difference.png "$x" "$y")" "255 255 0 "
done
grey_of() {  # grey_of X Y: the dimmed grey of a's pixel there, 16 + a third of its brightness on 0 to 255
    local sum=$(($2 * 20 + $1 * 16 + ($1 + $2) * 9))
    local grey=$((16 + sum * 255 / 765 / 3))
    echo "$grey $grey $grey "
}
for spot in "10 6" "9 6" "0 0" "0 11" "2 5"; do
    read -r x y <<< "$spot"
    check "--diff-image: grey at x=$x y=$y" "$(pixel_of pictures/difference.png "$x" "$y")" "$(grey_of "$x" "$y")"
done

run a.ppm a_16.ppm --diff-image pictures/same.png
check "--diff-image, identical: status" "$status" 0
check "--diff-image, identical: nothing marked" "$(pngtopnm pictures/same.png | pnmtoplainpnm | tail -n +4 | grep -cE '255 0 0|0 128 255')" 0

run a.ppm wide.ppm --diff-image pictures/sizes.png
check "--diff-image, sizes differ: status" "$status" 1
check "--diff-image, sizes differ: report" "$out" "different: size 16x12 vs 17x12"
check "--diff-image, sizes differ: why none" "$err" "minipath-tools: pictures/sizes.png is not written: the pictures' sizes differ"
check "--diff-image, sizes differ: nothing written" "$(listing pictures)" "difference.png same.png "

run a.ppm b.ppm --diff-image missing/difference.png
check "--diff-image into a missing folder: status" "$status" 2
check "--diff-image into a missing folder: the report all the same" "$out" "$different"
check "--diff-image into a missing folder: what is wrong" "$err" \
    "minipath-tools: cannot write the image to missing/difference.png: No such file or directory"

# A named pipe is written directly, never replaced; stopped while it waits
# for a reader, compare says so and ends by the signal, the pipe left as it
# was. (env gives the signals their defaults, which bash takes from
# background jobs; the kernel names the wait for a reader.)
mkfifo pictures/pipe.png
pngtopnm < pictures/pipe.png > "$work/through_pipe.ppm" &
reader=$!
run a.ppm b.ppm --diff-image pictures/pipe.png
wait "$reader"
check "--diff-image into a named pipe: status" "$status" 1
check "--diff-image into a named pipe: a PNG of 16 x 12" "$(sed -n 2p "$work/through_pipe.ppm")" "16 12"
# shellcheck disable=SC2317  # called through wait_for
waits_for_a_reader() { [[ $(cat "/proc/$1/wchan" 2> /dev/null) == wait_for_partner ]]; }
for stop in "INT 130 interrupted" "TERM 143 terminated"; do
    read -r signal expected_status word <<< "$stop"
    env --default-signal=INT,TERM "$tools" compare a.ppm b.ppm --diff-image pictures/pipe.png \
        > "$work/out" 2> "$work/err" &
    pid=$!
    wait_for 10 waits_for_a_reader "$pid"
    check "SIG$signal while the picture waits for a reader: it waits" "$?" 0
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    check "SIG$signal while the picture waits for a reader: status" "$status" "$expected_status"
    check "SIG$signal while the picture waits for a reader: the report is out" "$(cat "$work/out")" "$different"
    check "SIG$signal while the picture waits for a reader: message" "$(cat "$work/err")" \
        "minipath-tools: $word: pictures/pipe.png was not written"
    check "SIG$signal while the picture waits for a reader: still a pipe" "$(stat -c %F pictures/pipe.png)" fifo
done

# With one file: the exact picture at the settings given. render's own
# pictures, PPM and PNG, are identical to it on every thread count, and a
# pixel planted one step off is found there alike.
small=(--width 30 --samples-per-pixel 2 --bounces 4)
"$tools" render "${small[@]}" -q -o small.ppm
"$tools" render "${small[@]}" -q -o small.png
check "render -o small.png: a PNG" "$(head -c 4 small.png | tail -c 3)" PNG
awk 'NR == 4 + 3 * 30 + 7 { print "0 0 0"; next } { print }' small.ppm > planted.ppm
read -r red green blue < <(sed -n "$((4 + 3 * 30 + 7))p" small.ppm)
for threads in 1 3 8; do
    for file in small.ppm small.png; do
        run "$file" "${small[@]}" --threads "$threads"
        check "$file at its settings on $threads threads: status" "$status" 0
        check "$file at its settings on $threads threads: report" "$out" identical
        check "$file at its settings on $threads threads: nothing on standard error" "$err" ""
    done
    run planted.ppm "${small[@]}" --threads "$threads"
    check "planted on $threads threads: status" "$status" 1
    check "planted on $threads threads: where" "$(sed -n 2p <<< "$out")" \
        "first difference: x=7 y=3 A=(0 0 0) B=($red $green $blue)"
    [[ $threads == 1 ]] && planted_report=$out
    check "planted on $threads threads: the same report" "$out" "$planted_report"
done

# The size is checked before the render: on a terminal, where a render
# shows its progress, a picture of another size than the settings' is
# different with no render at all, at the full settings too; the same
# picture at its own settings is rendered, and the progress shows.
if ! command -v script > /dev/null; then
    echo "FAIL: script (util-linux) is not installed"
    exit 1
fi
on_terminal() { script -qec "$2" /dev/null < /dev/null > "$1"; }
on_terminal full.txt "'$tools' compare small.png --threads 2"
check "another size, on a terminal: the report" "$(tr -d '\r' < full.txt)" "different: size 30x16 vs 1200x675"
check "another size, on a terminal: no render" "$(grep -c rendering full.txt)" 0
on_terminal own.txt "'$tools' compare small.png ${small[*]} --threads 2 --diff-image pictures/small.png"
check "its own size, on a terminal: rendered" "$(tr '\r' '\n' < own.txt | grep -c '^rendered 16 rows in ')" 1
check "its own size, on a terminal: the report" "$(tr '\r' '\n' < own.txt | grep -vE '^render(ing:|ed) ' | grep .)" identical
run small.png --width 31 --diff-image pictures/sizes.png
check "another size with --diff-image: status" "$status" 1
check "another size with --diff-image: report" "$out" "different: size 30x16 vs 31x17"
check "another size with --diff-image: why none" "$err" "minipath-tools: pictures/sizes.png is not written: the pictures' sizes differ"
check "another size with --diff-image: nothing written" "$(listing pictures | grep -c sizes)" 0

exit $((failures > 0))
