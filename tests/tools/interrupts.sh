#!/usr/bin/env bash
# SIGINT (Ctrl-C) and SIGTERM stop a render: the temporary file is removed
# and a file of that name keeps what it held, one line says so, and the
# command ends by the signal (status 128 + its number). A SIGINT that was
# ignored when the command started stays ignored. Arguments after the two
# executables go to every render (--threads 8). That the render stops at
# the next pixel is stop_signals_test's to show, by what was written; the
# bound here only tells a render that stops from one that would not, on a
# machine however loaded.
set -uo pipefail
tools=${1:?usage: interrupts.sh path/to/minipath-tools path/to/minipath [render options]}
render_options=("${@:3}")
source "$(dirname "$0")/common.sh"

# start_render DIR ARGS...: the render in the background, its standard
# output in DIR/out and standard error in DIR/err; sets pid. The signals are
# set to their defaults, as bash ignores SIGINT in background jobs. (env
# runs the command in its own place, so pid is the command's; CTest's time
# limit ends a render that would not stop.)
start_render() {
    local dir=$1
    shift
    env --default-signal=INT,TERM "$tools" render "${render_options[@]}" "$@" > "$dir/out" 2> "$dir/err" &
    pid=$!
}

# shellcheck disable=SC2317  # called through wait_for
render_has_ended() { ! kill -0 "$pid" 2> /dev/null; }

# stop_render SIGNAL: sends it, waits, sets status. A render still running
# after a minute (GUARD_FACTOR minutes: the slower builds set it) is killed,
# its status then "still running".
stop_render() {
    kill -s "$1" "$pid"
    wait_for $((60 * ${GUARD_FACTOR:-1})) render_has_ended
    if kill -0 "$pid" 2> /dev/null; then
        kill -s KILL "$pid"
        wait "$pid"
        status="still running"
        return
    fi
    status=0
    wait "$pid" || status=$?
}

# Into a file: new or replacing one, PPM or PNG, by SIGINT or SIGTERM.
# Each case: label, file name, signal, status, word, whether a file was there.
cases=(
    "SIGINT, new PPM"          picture.ppm INT  130 interrupted no
    "SIGINT, new PNG"          picture.png INT  130 interrupted no
    "SIGINT, replacing a file" picture.ppm INT  130 interrupted yes
    "SIGTERM, new PNG"         picture.png TERM 143 terminated  no
)
for ((k = 0; k < ${#cases[@]}; k += 6)); do
    label=${cases[k]} name=${cases[k + 1]} signal=${cases[k + 2]}
    expected_status=${cases[k + 3]} word=${cases[k + 4]} existing=${cases[k + 5]}
    dir="$work/case-$k"
    mkdir -p "$dir/folder"
    [[ $existing == yes ]] && echo "the earlier picture" > "$dir/folder/$name"
    start_render "$dir" -o "$dir/folder/$name"
    # Well into the render: its temporary file is there and has grown. (The
    # sky's rows of a PNG compress to little, and a sanitized build on a
    # loaded machine can take half a minute to fill the first buffer.)
    wait_for $((90 * ${GUARD_FACTOR:-1})) temporary_has_grown "$dir/folder"
    check "$label: writes to a temporary file" "$?" 0
    stop_render "$signal"
    check "$label: status" "$status" "$expected_status"
    check "$label: message" "$(cat "$dir/err")" \
        "minipath-tools: $word: $dir/folder/$name was not written; its temporary file is removed"
    if [[ $existing == yes ]]; then
        check "$label: the file keeps what it held" "$(head -c 100 "$dir/folder/$name")" "the earlier picture"
        check "$label: nothing else left" "$(listing "$dir/folder")" "$name "
    else
        check "$label: nothing left" "$(listing "$dir/folder")" ""
    fi
done

# Onto standard output there is nothing to remove; the message says so.
dir="$work/stdout"
mkdir "$dir"
start_render "$dir"
wait_for $((90 * ${GUARD_FACTOR:-1})) test -s "$dir/out"
stop_render INT
check "SIGINT, standard output: status" "$status" 130
check "SIGINT, standard output: message" "$(cat "$dir/err")" \
    "minipath-tools: interrupted: the picture on standard output is incomplete"

# A named pipe that no reader has opened: the open waits, and is cut short.
dir="$work/pipe"
mkdir -p "$dir"
mkfifo "$dir/pipe"
start_render "$dir" -o "$dir/pipe"
sleep 0.5
stop_render INT
check "SIGINT, waiting for a reader: status" "$status" 130
check "SIGINT, waiting for a reader: message" "$(cat "$dir/err")" \
    "minipath-tools: interrupted: nothing was written to $dir/pipe"
check "SIGINT, waiting for a reader: the pipe is still one" "$(stat -c %F "$dir/pipe")" fifo

# A SIGINT ignored from the start (nohup, a background job) does not stop
# it; SIGTERM still does, and cleans up.
dir="$work/ignored"
mkdir -p "$dir/folder"
env --ignore-signal=INT --default-signal=TERM "$tools" render "${render_options[@]}" -o "$dir/folder/picture.ppm" \
    > "$dir/out" 2> "$dir/err" &
pid=$!
wait_for $((90 * ${GUARD_FACTOR:-1})) temporary_has_grown "$dir/folder"
kill -s INT "$pid"
sleep 1
check "ignored SIGINT: still rendering" "$(kill -0 "$pid" 2> /dev/null && echo running)" running
stop_render TERM
check "ignored SIGINT, then SIGTERM: status" "$status" 143
check "ignored SIGINT, then SIGTERM: nothing left" "$(listing "$dir/folder")" ""

exit $((failures > 0))
