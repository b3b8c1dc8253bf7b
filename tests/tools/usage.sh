#!/usr/bin/env bash
# The command line: --help and --version on standard output with status 0;
# every usage error as one line and the usage on standard error, status 2,
# with nothing rendered or written.
set -uo pipefail
tools=${1:?usage: usage.sh path/to/minipath-tools path/to/minipath version}
version=${3:?the project version}
source "$(dirname "$0")/common.sh"

run() {  # run ARGS...: sets status, out, err
    status=0
    timeout $((60 * ${GUARD_FACTOR:-1})) "$tools" "$@" > "$work/out" 2> "$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

run --version
check "--version: status" "$status" 0
check "--version: text" "$out" "minipath-tools $version"
check "--version: nothing on standard error" "$err" ""

run --help
check "--help: status" "$status" 0
check "--help: usage" "$(grep -c '^Usage: minipath-tools \[OPTIONS\] SUBCOMMAND$' "$work/out")" 1
check "--help: lists render" "$(grep -cE '^  render +Render the demonstration picture' "$work/out")" 1
check "--help: nothing on standard error" "$err" ""

run render --help
check "render --help: status" "$status" 0
check "render --help: usage" "$(grep -c '^Usage: minipath-tools render \[OPTIONS\]$' "$work/out")" 1
for option in "-o,--output FILE" "-f,--format ppm|png" "--width W" "--samples-per-pixel N" \
    "--bounces B" "--progress" "-q,--quiet" "--threads N" "--stats"; do
    check "render --help: $option" "$(grep -cF -- "  $option " "$work/out")" 1
done
check "render --help: nothing on standard error" "$err" ""

# Each case: the arguments, the line that says what is wrong, the usage shown.
top_usage="Usage: minipath-tools [OPTIONS] SUBCOMMAND"
render_usage="Usage: minipath-tools render [OPTIONS]"
compare_usage="Usage: minipath-tools compare [OPTIONS] A [B]"
trace_usage="Usage: minipath-tools trace [OPTIONS] X Y"
cases=(
    ""                          "A subcommand is required"                          "$top_usage"
    "frobnicate"                "unknown subcommand: frobnicate"                    "$top_usage"
    "--bogus"                   "unknown option: --bogus"                           "$top_usage"
    "render --bogus"            "The following argument was not expected: --bogus"  "$render_usage"
    "render extra"              "The following argument was not expected: extra"    "$render_usage"
    "render --format gif"       "--format: gif not in {ppm,png}"                    "$render_usage"
    "render --format"           "--format: 1 required ppm|png missing"              "$render_usage"
    "render --output"           "--output: 1 required FILE missing"                 "$render_usage"
    "render -o a.ppm -o b.ppm"  "--output: At Most 1 required but received 2"       "$render_usage"
    "render --quiet --progress" "--progress excludes --quiet"                       "$render_usage"
    "render --threads -1"       "--threads: '-1' is not a whole number from 0 to 1024"   "$render_usage"
    "render --threads abc"      "--threads: 'abc' is not a whole number from 0 to 1024"  "$render_usage"
    "render --threads 1.5"      "--threads: '1.5' is not a whole number from 0 to 1024"  "$render_usage"
    "render --threads 1025"     "--threads: '1025' is not a whole number from 0 to 1024" "$render_usage"
    "render --threads"          "--threads: 1 required N missing"                   "$render_usage"
    "render --width 0"          "--width: '0' is not a whole number from 1 to 7680"    "$render_usage"
    "render --width 7681"       "--width: '7681' is not a whole number from 1 to 7680" "$render_usage"
    "render --width 3e2"        "--width: '3e2' is not a whole number from 1 to 7680"  "$render_usage"
    "render --samples-per-pixel 0"      "--samples-per-pixel: '0' is not a whole number from 1 to 100000"      "$render_usage"
    "render --samples-per-pixel 100001" "--samples-per-pixel: '100001' is not a whole number from 1 to 100000" "$render_usage"
    "render --bounces -1"       "--bounces: '-1' is not a whole number from 0 to 10000"    "$render_usage"
    "render --bounces 10001"    "--bounces: '10001' is not a whole number from 0 to 10000" "$render_usage"
    "compare a.ppm b.ppm --width 300" "--width: sets the exact picture, which B leaves out: give A alone" "$compare_usage"
    "compare a.ppm b.ppm --bounces 1" "--bounces: sets the exact picture, which B leaves out: give A alone" "$compare_usage"
    "compare a.ppm --width 0"   "--width: '0' is not a whole number from 1 to 7680"    "$compare_usage"
    "trace 300 0 --width 300"   "X: Value 300 not in range 0 to 299"                "$trace_usage"
    "trace 0 168 --width 300"   "Y: Value 168 not in range 0 to 167"                "$trace_usage"
    "trace 0 0 --width 1 --samples-per-pixel 4 --sample 4" "--sample: Value 4 not in range 0 to 3" "$trace_usage"
    "trace 0 0 --sample -1"     "--sample: Value -1 not in range 0 to 49"           "$trace_usage"
    "trace 0 0 --bounces 10001" "--bounces: '10001' is not a whole number from 0 to 10000" "$trace_usage"
)
mkdir "$work/cwd"
cd "$work/cwd" || exit 1
for ((k = 0; k < ${#cases[@]}; k += 3)); do
    arguments=${cases[k]} message=${cases[k + 1]} usage=${cases[k + 2]}
    read -r -a words <<< "$arguments"
    run "${words[@]}"
    check "'$arguments': status" "$status" 2
    check "'$arguments': what is wrong" "$(sed -n 1p "$work/err")" "minipath-tools: $message"
    check "'$arguments': usage" "$(sed -n 2p "$work/err")" "$usage"
    check "'$arguments': three lines" "$(wc -l < "$work/err")" 3
    check "'$arguments': nothing rendered" "$out" ""
done
check "usage errors: no file written" "$(listing "$work/cwd")" ""

# The ends of the ranges are taken: the render starts, and fails only at its
# first write, as any render onto a full device does. Each largest setting
# beside the smallest others, so that the render reaches that write soon.
for options in "--threads 0" "--threads 1024" "--width 1 --samples-per-pixel 1 --bounces 0 --threads 1" \
    "--width 7680 --samples-per-pixel 1 --bounces 0 --threads 1" \
    "--width 1 --samples-per-pixel 100000 --bounces 0 --threads 1" \
    "--width 1 --samples-per-pixel 1 --bounces 10000 --threads 1"; do
    read -r -a words <<< "$options"
    run render "${words[@]}" -o /dev/full
    check "$options: taken, the write fails" "$status" 1
    check "$options: the write's message" "$err" \
        "minipath-tools: cannot write the image to /dev/full: No space left on device"
done

exit $((failures > 0))
