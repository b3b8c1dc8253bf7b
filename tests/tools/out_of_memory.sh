#!/usr/bin/env bash
# Running out of memory is a failure like any other: one line on standard
# error, the status that the subcommand's --help gives its failures (2 for
# compare, 1 for render and trace), and no file left behind, whatever
# allocation it is that fails. The memory is limited by ulimit -v, at many
# limits in turn, so that the allocation that fails moves along the run.
set -uo pipefail
tools=${1:?usage: out_of_memory.sh path/to/minipath-tools path/to/minipath}
source "$(dirname "$0")/common.sh"

# The sanitizers reserve terabytes of address space at start, which no
# limit here leaves them: such a build does not start at all, and the unit
# tests inject the failed allocations instead.
if ! (ulimit -v 1048576 && "$tools" --version > /dev/null 2>&1); then
    echo "SKIP: $tools does not start under ulimit -v (a sanitizer build?)"
    exit 77
fi

# at_most KIB COMMAND...: COMMAND with its address space limited to KIB.
at_most() {
    local kib=$1
    shift
    (ulimit -v "$kib" && exec "$@")
}

# Whether standard error is exactly one line, from minipath-tools.
one_line() { [[ $(wc -l < "$work/err") -eq 1 ]] && grep -q '^minipath-tools: ' "$work/err"; }

# Below some limit the loader cannot map the libraries, and a little above
# it the C++ runtime cannot set itself up before main (it crashes or aborts
# even for --version): the program never runs, and such limits are passed
# over.
loader_failed() {
    grep -q 'error while loading shared libraries' "$work/err" ||
        ! at_most "$kib" "$tools" --version > /dev/null 2>&1
}

# Two 6000 x 6000 raw pictures, one pixel apart: 216 MB each once read
# (16 bits a value), the difference picture and its PNG some 130 MB more.
# 6000 x 6000 compares at whatever limit lets both be read.
python3 - "$work/a.ppm" "$work/b.ppm" <<'EOF'
import sys
side = 6000
values = bytearray(3 * side * side)
for k in range(0, len(values), 7919):
    values[k] = k // 7919 % 256
header = b"P6\n%d %d\n255\n" % (side, side)
with open(sys.argv[1], "wb") as a:
    a.write(header + values)
values[3 * (side * 3000 + 3000)] ^= 0x55
with open(sys.argv[2], "wb") as b:
    b.write(header + values)
EOF

# compare with a difference picture, from a limit that cannot hold the
# second picture to one that holds everything: 2 with one line and nothing
# in the folder, or, where it fits, 1 (different) and the picture.
mkdir "$work/diff"
seen_trouble=0 seen_fit=0
for mb in $(seq 400 25 700); do
    status=0
    at_most $((mb * 1024)) "$tools" compare "$work/a.ppm" "$work/b.ppm" --diff-image "$work/diff/where.png" \
        > /dev/null 2> "$work/err" || status=$?
    label="compare --diff-image under $mb MB"
    case $status in
    2)
        seen_trouble=1
        check "$label: one line" "$(one_line && echo yes)" yes
        check "$label: nothing left" "$(listing "$work/diff")" ""
        ;;
    1)
        seen_fit=1
        check "$label: no message" "$(cat "$work/err")" ""
        check "$label: the picture" "$(listing "$work/diff")" "where.png "
        rm -f "$work/diff/where.png"
        ;;
    *) check "$label: status (stderr: $(head -c 200 "$work/err"))" "$status" "2 or 1" ;;
    esac
done
check "compare: some limit too low for it" "$seen_trouble" 1
check "compare: some limit high enough" "$seen_fit" 1

# render and trace take a few MB: their limits are a few hundred KiB apart,
# from where the program starts to where it has room. The file that render
# writes may not grow past 100 blocks, so that a render with room fails at
# once too, by a failed write (then 'File too large'); either way status 1,
# one line, and nothing left.
mkdir "$work/out"
for threads in 1 8; do
    seen_memory=0
    for kib in $(seq 4096 256 24576); do
        status=0
        (trap '' XFSZ && ulimit -f 100 -v "$kib" &&
            exec "$tools" render --threads "$threads" -q -o "$work/out/picture.ppm") > /dev/null 2> "$work/err" ||
            status=$?
        loader_failed && continue
        label="render on $threads threads under $kib KiB"
        grep -q 'not enough memory' "$work/err" && seen_memory=1
        check "$label: status (stderr: $(head -c 200 "$work/err"))" "$status" 1
        check "$label: one line" "$(one_line && echo yes)" yes
        check "$label: nothing left" "$(listing "$work/out")" ""
    done
    check "render on $threads threads: some limit too low for it" "$seen_memory" 1
done

seen_memory=0
for kib in $(seq 4096 256 24576); do
    status=0
    at_most "$kib" "$tools" trace 0 0 > /dev/null 2> "$work/err" || status=$?
    loader_failed && continue
    label="trace under $kib KiB"
    if [[ $status -eq 0 ]]; then
        check "$label: no message" "$(cat "$work/err")" ""
        continue
    fi
    grep -q 'not enough memory' "$work/err" && seen_memory=1
    check "$label: status (stderr: $(head -c 200 "$work/err"))" "$status" 1
    check "$label: one line" "$(one_line && echo yes)" yes
done
check "trace: some limit too low for it" "$seen_memory" 1

exit $((failures > 0))
