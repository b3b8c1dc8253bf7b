#!/usr/bin/env bash
# When the picture cannot be written, render says so in one line naming the
# file and the cause, exits with status 1 and leaves no file behind. A
# reader that goes away ends it by SIGPIPE, as it does minipath. Arguments
# after the two executables go to every render (--threads 8). That a failed
# write ends the render at once, with no pixel rendered after it, is
# render_failed_write_test's, which counts the pixels.
set -uo pipefail
tools=${1:?usage: failures.sh path/to/minipath-tools path/to/minipath [render options]}
render_options=("${@:3}")
source "$(dirname "$0")/common.sh"

# A run that would not stop is ended after this long, and then fails its
# status check (timeout's 124, not 1): the one guard against a hang. A full
# render takes about 6 s in a Release build, 35 s under the sanitizers, whose
# builds set GUARD_FACTOR to stretch it.
limit=$((60 * ${GUARD_FACTOR:-1}))

# expect_failure LABEL MESSAGE OUTPUT COMMAND...: status 1 and exactly
# MESSAGE, with standard output to the file OUTPUT, or closed for "closed".
expect_failure() {
    local label=$1 message=$2 output=$3 status=0
    shift 3
    if [[ $output == closed ]]; then
        "$@" 2> "$work/err" >&- || status=$?
    else
        "$@" 2> "$work/err" > "$output" || status=$?
    fi
    check "$label: status" "$status" 1
    check "$label: message" "$(cat "$work/err")" "minipath-tools: $message"
}

for format in ppm png; do
    expect_failure "$format, full disk" "cannot write the image to standard output: No space left on device" \
        /dev/full timeout "$limit" "$tools" render "${render_options[@]}" --format "$format"
    expect_failure "$format, closed standard output" "cannot write the image to standard output: Bad file descriptor" \
        closed timeout "$limit" "$tools" render "${render_options[@]}" --format "$format"

    # A reader that stops early: the end by SIGPIPE (128 + 13), silently.
    env --default-signal=PIPE timeout "$limit" "$tools" render "${render_options[@]}" --format "$format" 2> "$work/err" |
        head -c 100 > "$work/head"
    status=${PIPESTATUS[0]}
    check "$format, reader gone: ended by SIGPIPE" "$status" 141
    check "$format, reader gone: the reader got its bytes" "$(wc -c < "$work/head")" 100
    check "$format, reader gone: no message" "$(cat "$work/err")" ""

    # With SIGPIPE ignored (as some shells and services start programs), the
    # write fails instead, and is reported like any other failure.
    status=0
    ( trap '' PIPE; timeout "$limit" "$tools" render "${render_options[@]}" --format "$format" 2> "$work/err" | head -c 100 > /dev/null
      exit "${PIPESTATUS[0]}" ) || status=$?
    check "$format, reader gone, SIGPIPE ignored: status" "$status" 1
    check "$format, reader gone, SIGPIPE ignored: message" "$(cat "$work/err")" \
        "minipath-tools: cannot write the image to standard output: Broken pipe"

    # A file that fills up midway, here by a file size limit (the disk that
    # fills is the same failed write): the half-written file goes. (The first
    # write of a file comes later than standard output's, after 64 KiB.)
    dir="$work/limited-$format"
    mkdir "$dir"
    # shellcheck disable=SC2016  # the inner shell expands them
    expect_failure "$format, file size limit" "cannot write the image to $dir/picture.$format: File too large" \
        /dev/null bash -c 'trap "" XFSZ; ulimit -f 100; exec timeout "$0" "$@"' "$limit" "$tools" render "${render_options[@]}" -o "$dir/picture.$format"
    check "$format, file size limit: nothing left" "$(listing "$dir")" ""

    # The stderr a progress report goes to is a pipe that nobody reads: the
    # render ends by SIGPIPE and leaves no temporary file.
    dir="$work/progress-$format"
    mkdir "$dir"
    { sleep 0.3; env --default-signal=PIPE timeout "$limit" "$tools" render "${render_options[@]}" --progress -o "$dir/picture.$format" \
        2>&1 > /dev/null; echo $? > "$work/status"; } | true
    check "$format, progress reader gone: ended by SIGPIPE" "$(cat "$work/status")" 141
    check "$format, progress reader gone: nothing left" "$(listing "$dir")" ""
done

# Folders that cannot take the file: the message names the file as given.
touch "$work/plain"
expect_failure "missing folder" "cannot write the image to $work/missing/picture.ppm: No such file or directory" \
    /dev/null timeout "$limit" "$tools" render "${render_options[@]}" -o "$work/missing/picture.ppm"
check "missing folder: not made" "$(test -e "$work/missing" && echo made)" ""
expect_failure "a file as folder" "cannot write the image to $work/plain/picture.ppm: Not a directory" \
    /dev/null timeout "$limit" "$tools" render "${render_options[@]}" -o "$work/plain/picture.ppm"
mkdir "$work/a folder"
expect_failure "a folder as the file" "cannot write the image to $work/a folder: Is a directory" \
    /dev/null timeout "$limit" "$tools" render "${render_options[@]}" -o "$work/a folder"
check "a folder as the file: left as it was" "$(listing "$work/a folder")" ""

# A folder this user cannot write. Root writes any folder, so there the
# command runs as nobody.
mkdir "$work/locked"
chmod 555 "$work/locked"
chmod 755 "$work"
as_user=()
if [[ $EUID -eq 0 ]]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
expect_failure "folder not writable" "cannot write the image to $work/locked/picture.ppm: Permission denied" \
    /dev/null timeout "$limit" "${as_user[@]}" "$tools" render "${render_options[@]}" -o "$work/locked/picture.ppm"
check "folder not writable: left empty" "$(listing "$work/locked")" ""

# A device is written to, not replaced: a full one fails as standard output does.
expect_failure "full device as the file" "cannot write the image to /dev/full: No space left on device" \
    /dev/null timeout "$limit" "$tools" render "${render_options[@]}" -o /dev/full
check "full device as the file: still the device" "$(stat -c %F /dev/full)" "character special file"

# A process that may not start the threads it asks for (a user limit on
# processes, here as nobody, whom no other process of this test counts
# against): the threads started are ended, and it fails in one line.
if [[ $EUID -eq 0 ]]; then
    dir="$work/no-threads"
    mkdir "$dir"
    chmod 777 "$dir"
    # shellcheck disable=SC2016  # the inner shell expands them
    expect_failure "no threads to be had" "cannot start the render's threads: Resource temporarily unavailable" \
        /dev/null "${as_user[@]}" bash -c 'ulimit -u 12; exec timeout "$0" "$@"' "$limit" "$tools" render --threads 64 -q -o "$dir/picture.ppm"
    check "no threads to be had: nothing left" "$(listing "$dir")" ""
fi

exit $((failures > 0))
