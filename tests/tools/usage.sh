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
for option in "-o,--output FILE" "-f,--format ppm|png" "--progress" "-q,--quiet" "--threads N" "--stats"; do
    check "render --help: $option" "$(grep -cF -- "  $option " "$work/out")" 1
done
check "render --help: nothing on standard error" "$err" ""

# Each case: the arguments, the line that says what is wrong, the usage shown.
top_usage="Usage: minipath-tools [OPTIONS] SUBCOMMAND"
render_usage="Usage: minipath-tools render [OPTIONS]"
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

# The ends of --threads' range are taken: the render starts, and fails only
# at its first write, as any render onto a full device does.
for threads in 0 1024; do
    run render --threads "$threads" -o /dev/full
    check "--threads $threads: taken, the write fails" "$status" 1
    check "--threads $threads: the write's message" "$err" \
        "minipath-tools: cannot write the image to /dev/full: No space left on device"
done

exit $((failures > 0))
