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

# Every help, the command's and each subcommand's that it lists, keeps each
# option's description on the option's line: no line is a description alone.
# trace and compare stop as render does, and all three say so.
subcommands=$("$tools" --help | sed -n '/^Subcommands:$/,$p' | sed -nE 's/^  ([a-z-]+) .*/\1/p')
check "--help: the subcommands" "$(head -n 2 <<< "$subcommands" | tr '\n' ' ')" "render trace "
for command in "" $subcommands; do
    run $command --help
    check "$command --help: status" "$status" 0
    check "$command --help: lines that are a description alone" \
        "$(grep -E '^ {3,}[^ ]' "$work/out")" ""
    check "$command --help: an option and its description" \
        "$(grep -cE '^  -h,--help +Print this help message and exit$' "$work/out")" 1
done
for command in render trace compare; do
    run $command --help
    check "$command --help: 130 and 143" \
        "$(grep -c '130 interrupted (SIGINT).*143 terminated (SIGTERM)' "$work/out")" 1
done
run render --help
check "render --help: Excludes beside its description" \
    "$(grep -cE '^  -q,--quiet Excludes: --progress +Report no progress at all\.$' "$work/out")" 1
# The formats' documents are named where they are.
for command in trace scene draws pixels diff-trace; do
    run $command --help
    document=$(sed -nE 's/^(The format(, with an example)?|How numbers and fields are read, and the report): (.*)$/\3/p' "$work/out")
    check "$command --help: its format's document is there" \
        "$(test -f "$document" && grep -c '^# ' "$document" | sed 's/^[1-9][0-9]*$/titled/')" titled
done

# Each case: the arguments, the line that says what is wrong, the usage shown.
top_usage="Usage: minipath-tools [OPTIONS] SUBCOMMAND"
render_usage="Usage: minipath-tools render [OPTIONS]"
compare_usage="Usage: minipath-tools compare [OPTIONS] A [B] [MORE...]"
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
    "render -o x.jpg"           "--output: 'x.jpg' is not a .ppm or .png name: give --format ppm or png to write it as one" "$render_usage"
    "render -o dir.d/picture.PNG~" "--output: 'dir.d/picture.PNG~' is not a .ppm or .png name: give --format ppm or png to write it as one" "$render_usage"
    "trace abc 0"               "X: 'abc' is not a whole number from 0 to 1199"     "$trace_usage"
    "trace 0 1.5"               "Y: '1.5' is not a whole number from 0 to 674"      "$trace_usage"
    "trace 0x10 0"              "X: '0x10' is not a whole number from 0 to 1199"    "$trace_usage"
    "trace 99999999999999999999 0" "X: '99999999999999999999' is not a whole number from 0 to 1199" "$trace_usage"
    "trace 300 0 --width 300"   "X: '300' is not a whole number from 0 to 299"      "$trace_usage"
    "trace 0 168 --width 300"   "Y: '168' is not a whole number from 0 to 167"      "$trace_usage"
    "trace 0 0 --width 1 --samples-per-pixel 4 --sample 4" "--sample: '4' is not a whole number from 0 to 3" "$trace_usage"
    "trace 0 0 --sample -1"     "--sample: '-1' is not a whole number from 0 to 49" "$trace_usage"
    "trace 0 0 --sample x"      "--sample: 'x' is not a whole number from 0 to 49"  "$trace_usage"
    "trace 0 0 --bounces 10001" "--bounces: '10001' is not a whole number from 0 to 10000" "$trace_usage"
    "render --seed 0"           "--seed: '0' is not a whole number from 1 to 4294967295" "$render_usage"
    "render --seed 4294967296"  "--seed: '4294967296' is not a whole number from 1 to 4294967295" "$render_usage"
    "trace 0 0 --seed -1"       "--seed: '-1' is not a whole number from 1 to 4294967295" "$trace_usage"
)
# usage_error ARGS...: a usage error, said as the message; nothing rendered.
usage_error() {
    local message=$1 usage=$2 arguments
    shift 2
    arguments=$(printf "'%s' " "$@")
    run "$@"
    check "$arguments: status" "$status" 2
    check "$arguments: what is wrong" "$(sed -n 1p "$work/err")" "minipath-tools: $message"
    check "$arguments: usage" "$(sed -n 2p "$work/err")" "$usage"
    check "$arguments: three lines" "$(wc -l < "$work/err")" 3
    check "$arguments: nothing rendered" "$out" ""
}
mkdir "$work/cwd"
cd "$work/cwd" || exit 1
for ((k = 0; k < ${#cases[@]}; k += 3)); do
    read -r -a words <<< "${cases[k]}"
    usage_error "${cases[k + 1]}" "${cases[k + 2]}" "${words[@]}"
done
# An empty name is no file (it would have been standard output).
usage_error "--output: the name is empty: give a file, or - for standard output" "$render_usage" \
    render -o ""
usage_error "--diff-image: the name is empty: give a file" "$compare_usage" \
    compare a.ppm --diff-image ""
check "usage errors: no file written" "$(listing "$work/cwd")" ""

# A PNG is not written to a terminal (here a pseudo-terminal, by script),
# whether --format or nothing else asks for it; PPM is, and so is a PNG
# whose standard output is not the terminal.
if command -v script > /dev/null; then
    # on_terminal COMMAND: runs COMMAND (one string, for sh) with a
    # pseudo-terminal for its standard streams; sets status and shown.
    on_terminal() {
        status=0
        script -qec "$1" /dev/null < /dev/null > "$work/terminal" || status=$?
        shown=$(tr -d '\r' < "$work/terminal")
    }
    small="--width 4 --samples-per-pixel 1 --bounces 1 -q"
    for options in "--format png" "-f PNG -o -"; do
        on_terminal "'$tools' render $options $small"
        check "terminal, $options: status" "$status" 2
        check "terminal, $options: what is wrong" "$(head -n 1 <<< "$shown")" \
            "minipath-tools: --format: a PNG is not written to a terminal: redirect standard output, or give -o FILE"
        check "terminal, $options: the usage error alone" "$(wc -l < "$work/terminal")" 3
    done
    on_terminal "'$tools' render $small"
    check "terminal, PPM: status" "$status" 0
    check "terminal, PPM: shown" "$(head -n 2 <<< "$shown" | tr '\n' ' ')" "P3 4 2 "
    on_terminal "'$tools' render --format png $small | od -An -tx1 -N4"
    check "terminal, PNG into a pipe: status" "$status" 0
    check "terminal, PNG into a pipe: its signature" "$(tr -d ' ' <<< "$shown")" 89504e47
else
    echo "FAIL: script (util-linux) is not installed"
    failures=$((failures + 1))
fi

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
