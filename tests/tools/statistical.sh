#!/usr/bin/env bash
# compare --statistical as a user runs it, at a small setting: seeded
# pictures of ours, each from its own random numbers, converge to the exact
# picture (status 0, "consistent:"), alone or three together, whose own
# spread is then their variance; a picture of a different render (one
# bounce) differs (status 1, "differs:"); --diff-image writes a PNG of the
# picture's size; every file that cannot be compared is status 2 and one
# line on standard error, nothing on standard output; and the usage errors
# of the statistical options are status 2.
set -uo pipefail
tools=${1:?usage: statistical.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

run() {  # run ARGS... [< input]: sets status, out, err
    status=0
    timeout 120 "$tools" compare "$@" > "$work/out" 2> "$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

settings=(--width 64 --samples-per-pixel 8)
cd "$work" || exit 1
for seed in 3 5 9; do
    "$tools" render "${settings[@]}" --seed "$seed" -q -o "seed-$seed.ppm" ||
        { echo "FAIL: render --seed $seed"; exit 1; }
done
"$tools" render "${settings[@]}" --seed 3 --bounces 1 -q -o one-bounce.ppm
"$tools" render --width 32 --samples-per-pixel 8 --seed 3 -q -o narrow.ppm
for seed in 3 5; do
    "$tools" render --width 64 --samples-per-pixel 1 --seed "$seed" -q -o "single-$seed.ppm"
done
# The same picture at maxval 65535, every value times 257.
awk 'NR == 3 { print 65535; next } NR > 3 { for (k = 1; k <= NF; k++) $k *= 257 } { print }' \
    seed-3.ppm > deep.ppm
check "deep.ppm: maxval 65535" "$(sed -n 3p deep.ppm)" 65535

# The verdict and the line that says whose variance was used.
verdicts=(
    "seed-3.ppm"                       0 "consistent: no region differs at a family-wise significance of 0.001" "their variance: ours, from our 8 samples a pixel"
    "seed-5.ppm --significance 0.5"    0 "consistent: no region differs at a family-wise significance of 0.5" "their variance: ours, from our 8 samples a pixel"
    "seed-3.ppm seed-5.ppm seed-9.ppm" 0 "consistent: no region differs at a family-wise significance of 0.001" "their variance: from their 3 pictures"
    "seed-3.ppm seed-9.ppm"            0 "consistent: no region differs at a family-wise significance of 0.001" "their variance: from their 2 pictures"
    "one-bounce.ppm"                   1 "differs: [0-9]+ regions of 201 at a family-wise significance of 0.001" "their variance: ours, from our 8 samples a pixel"
    "one-bounce.ppm seed-5.ppm seed-9.ppm" 1 "differs: [0-9]+ regions of 201 at a family-wise significance of 0.001" "their variance: from their 3 pictures"
)
for ((k = 0; k < ${#verdicts[@]}; k += 4)); do
    arguments=${verdicts[k]} expected_status=${verdicts[k + 1]}
    read -r -a words <<< "$arguments"
    run --statistical "${words[@]}" "${settings[@]}"
    check "'$arguments': status" "$status" "$expected_status"
    check "'$arguments': verdict" \
        "$(head -n 1 <<< "$out" | grep -Ec "^${verdicts[k + 2]}\$")" 1
    check "'$arguments': variance" "$(grep '^their variance: ' <<< "$out")" "${verdicts[k + 3]}"
    check "'$arguments': the tests" "$(sed -n 2p <<< "$out")" \
        "tests: 603 (each channel of every square of a grid, 4 to 64 pixels a side; sizes: 5; Welch's t, Bonferroni within each size)"
    check "'$arguments': nothing on standard error" "$err" ""
done
# Standard input as one of theirs.
run --statistical - seed-5.ppm "${settings[@]}" < seed-3.ppm
check "- seed-5.ppm: status" "$status" 0
# One sample a pixel, with two pictures: their spread alone.
run --statistical single-3.ppm single-5.ppm --width 64 --samples-per-pixel 1
check "two pictures at 1 sample a pixel: status" "$status" 0
check "two pictures at 1 sample a pixel: variance" "$(grep '^their variance: ' <<< "$out")" \
    "their variance: from their 2 pictures"

# The significance picture: a PNG of the settings' size, for a verdict of
# either kind; its status that of the verdict.
png_size() {  # the PNG signature and IHDR's width and height
    echo "$(od -An -tu1 -N 8 "$1" | xargs) $(od -An -tu4 --endian=big -j 16 -N 8 "$1" | xargs)"
}
for case in "seed-3.ppm 0" "one-bounce.ppm 1"; do
    read -r picture expected_status <<< "$case"
    rm -f significance.png
    run --statistical "$picture" "${settings[@]}" --diff-image significance.png
    check "$picture --diff-image: status" "$status" "$expected_status"
    check "$picture --diff-image: a 64 x 36 PNG" "$(png_size significance.png 2> /dev/null)" \
        "137 80 78 71 13 10 26 10 64 36"
    check "$picture --diff-image: nothing on standard error" "$err" ""
done

# Trouble: status 2, one line on standard error, nothing on standard output,
# before any render.
troubles=(
    "missing.ppm"          "minipath-tools: missing.ppm: cannot open: No such file or directory"
    "narrow.ppm"           "minipath-tools: narrow.ppm: 32x18, not the settings' 64x36"
    "seed-3.ppm narrow.ppm" "minipath-tools: narrow.ppm: 32x18, not the settings' 64x36"
    "deep.ppm"             "minipath-tools: deep.ppm: maxval 65535, not 255: the comparison takes 8-bit pictures, as the renderer writes them"
    "- -"                  "minipath-tools: standard input is given twice, and can be read only once"
    "seed-5.ppm - seed-9.ppm -" "minipath-tools: standard input is given twice, and can be read only once"
)
# A 16-bit PNG, where netpbm is there to make one: values one step of 65535
# off those of 8 bits, so that the writer cannot keep to 8.
if command -v pnmtopng > /dev/null; then
    { sed -n 1,3p deep.ppm; tail -n +4 deep.ppm | tr -s ' \n' '\n' | grep . |
        awk '{ print ($1 > 0 ? $1 - 1 : 1) }'; } | pnmtopng > deep.png
    check "deep.png: 16 bits" "$(od -An -tu1 -j 24 -N 1 deep.png | tr -d ' ')" 16
    troubles+=("deep.png" "minipath-tools: deep.png: maxval 65535, not 255: the comparison takes 8-bit pictures, as the renderer writes them")
else
    echo "skipped: a 16-bit PNG (pnmtopng, Debian: netpbm, is not installed)"
fi
for ((k = 0; k < ${#troubles[@]}; k += 2)); do
    arguments=${troubles[k]}
    read -r -a words <<< "$arguments"
    run --statistical "${words[@]}" "${settings[@]}" < seed-3.ppm
    check "'$arguments': status" "$status" 2
    check "'$arguments': the one line" "$err" "${troubles[k + 1]}"
    check "'$arguments': nothing on standard output" "$out" ""
done

# Usage errors: status 2, the reason on standard error's first line.
usages=(
    "--statistical seed-3.ppm --width 64 --samples-per-pixel 1" "minipath-tools: --statistical: one sample a pixel and one picture leave no variance to test by"
    "--statistical seed-3.ppm --significance 0"   "minipath-tools: --significance: '0' is not a number from 1e-12 to 0.5"
    "--statistical seed-3.ppm --significance 0.6" "minipath-tools: --significance: '0.6' is not a number from 1e-12 to 0.5"
    "--statistical seed-3.ppm --significance abc" "minipath-tools: --significance: 'abc' is not a number from 1e-12 to 0.5"
    "seed-3.ppm seed-5.ppm seed-9.ppm"            "minipath-tools: MORE: compares with --statistical only"
    "seed-3.ppm seed-5.ppm --significance 0.01"   "minipath-tools: --significance: is the significance of --statistical, which is not given"
    "seed-3.ppm --significance 0.01"              "minipath-tools: --significance: is the significance of --statistical, which is not given"
)
for ((k = 0; k < ${#usages[@]}; k += 2)); do
    arguments=${usages[k]}
    read -r -a words <<< "$arguments"
    run "${words[@]}"
    check "'$arguments': status" "$status" 2
    check "'$arguments': the reason" "$(head -n 1 <<< "$err" | cut -c "1-${#usages[k + 1]}")" \
        "${usages[k + 1]}"
    check "'$arguments': nothing on standard output" "$out" ""
done
exit $((failures > 0))
