#!/usr/bin/env bash
# Times the full demonstration render on more and more threads:
# `minipath-tools render --threads T` at T = 1, 2, 4, 8, one for each core
# this process may use, and 64, each run paired with a run of minipath (one thread)
# just before or after it, the order alternating from run to run, so that
# each pair sees the same machine. Then the default thread count under
# taskset on two CPUs, paired with minipath under the same taskset. Every
# picture's SHA-256 must be minipath's.
#
# Prints each run, then a markdown table: the medians of wall-clock time of
# the whole processes, their ratio, the medians of the figures of --stats
# (the main thread's time split, and its cost and the helpers' per sample
# traced against a lone thread's, minipath's time per sample in the same
# run: a rough figure, since the samples that each traces are not the
# picture's mix), and the largest peak resident memory of the runs. Last, the
# machine's capacity for independent work: C = cores x t(one alone) /
# t(cores side by side), for as many copies of a reduced render (300 wide,
# 10 samples a pixel, one thread each) as there are cores. Independent
# copies pass no lines between cores, as the parallel render does.
#
#   bench/scaling.sh [runs]        (default 3; a run takes a minute or two)
#
# It builds nothing: it times the build in build-gcc-release, made by
#   cmake --preset gcc-release && cmake --build --preset gcc-release
set -euo pipefail

runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-gcc-release
minipath=$build/minipath
tools=$build/tools/minipath-tools
for program in "$minipath" "$tools"; do
    if [[ ! -x $program ]]; then
        echo "no $program: build it first with" >&2
        echo "  cmake --preset gcc-release && cmake --build --preset gcc-release" >&2
        exit 1
    fi
done
if [[ ! -x /usr/bin/time ]]; then
    echo "no /usr/bin/time, which measures the peak memory (Debian: apt-get install time)" >&2
    exit 1
fi

cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
counts=(1 2 4 8)
[[ " ${counts[*]} " == *" $cores "* ]] || counts+=("$cores")
[[ " ${counts[*]} " == *" 64 "* ]] || counts+=(64)

# The first two CPUs this process may use, as taskset takes them ("0,1").
two_cpus=""
if command -v taskset > /dev/null; then
    two_cpus=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }' | head -n 2 | paste -sd,)
    [[ $two_cpus == *,* ]] || two_cpus=""
fi

work=$(mktemp -d /tmp/scaling.XXXXXX)
trap 'rm -rf "$work"' EXIT

expected=""  # minipath's picture's SHA-256, from its first run
seconds=0   # of the last timed run

# timed NAME PICTURE COMMAND...: runs it, standard output to $work/out and
# standard error to $work/NAME.err; sets seconds and appends them to
# $work/NAME.times, appends the peak resident KiB to $work/NAME.rss, and
# checks the digest of PICTURE, which the command wrote.
timed() {
    local name=$1 picture=$2 start end sha
    shift 2
    start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$work/kib" "$@" > "$work/out" 2> "$work/$name.err"
    end=$EPOCHREALTIME
    seconds=$(echo "$end - $start" | bc)
    echo "$seconds" >> "$work/$name.times"
    cat "$work/kib" >> "$work/$name.rss"
    sha=$(sha256sum < "$picture" | cut -d' ' -f1)
    rm -f "$work/out" "$picture"
    if [[ -z $expected ]]; then
        expected=$sha
    elif [[ $sha != "$expected" ]]; then
        echo "$name wrote a different picture: $sha, not minipath's $expected" >&2
        exit 1
    fi
}

# pair RUN NAME [PREFIX...] -- [OPTIONS...]: a minipath run and a
# minipath-tools run with OPTIONS, each started through PREFIX (taskset, or
# nothing), minipath first in odd runs and second in even ones; prints the
# run's line and keeps the figures of --stats in $work/NAME.stats.
pair() {
    local run=$1 name=$2 tools_seconds=0 minipath_seconds=0 order
    shift 2
    local prefix=()
    while [[ $1 != -- ]]; do
        prefix+=("$1")
        shift
    done
    shift
    local orders=(minipath tools)
    ((run % 2)) || orders=(tools minipath)
    for order in "${orders[@]}"; do
        if [[ $order == minipath ]]; then
            timed "$name.minipath" "$work/out" "${prefix[@]}" "$minipath"
            minipath_seconds=$seconds
        else
            timed "$name.tools" "$work/picture.ppm" "${prefix[@]}" "$tools" render "$@" --stats -q \
                -o "$work/picture.ppm"
            tools_seconds=$seconds
            cat "$work/$name.tools.err" >> "$work/$name.stats"
        fi
    done
    printf 'run %d: %-24s minipath-tools %6.2f s   minipath %6.2f s\n' "$run" "$name" "$tools_seconds" \
        "$minipath_seconds"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# figure NAME TEXT: the median over the runs of the number that follows
# TEXT in the lines of --stats, or "-" where there is none.
figure() {
    local values
    values=$(sed -n "s/^$2\([0-9][0-9.]*\).*/\1/p" "$work/$1.stats")
    if [[ -z $values ]]; then echo "-"; else median <<< "$values"; fi
}

for ((run = 1; run <= runs; run++)); do
    for threads in "${counts[@]}"; do
        pair "$run" "threads-$threads" -- --threads "$threads"
    done
    if [[ -n $two_cpus ]]; then
        pair "$run" "taskset-$two_cpus" taskset -c "$two_cpus" --
    fi
done

# The same for the figure after TEXT and its second number (the time of the
# main thread's own samples in "main thread's time: T s: its own samples O s").
figure_after() {
    local values
    values=$(sed -n "s/^$2[0-9.]* s: its own samples \([0-9][0-9.]*\).*/\1/p" "$work/$1.stats")
    if [[ -z $values ]]; then echo "-"; else median <<< "$values"; fi
}

# ratio A B: A / B to two places, or "-" where either is missing.
ratio() {
    if [[ $1 == - || $2 == - ]]; then echo "-"; else printf '%.2f' "$(echo "$1 / $2" | bc -l)"; fi
}

samples=40500000
row() {  # row LABEL NAME
    local tools_median minipath_median lone own_ns helper_ns
    tools_median=$(median < "$work/$2.tools.times")
    minipath_median=$(median < "$work/$2.minipath.times")
    # A lone thread's time per sample: minipath's, in the same runs.
    lone=$(echo "$minipath_median * 1000000000 / $samples" | bc -l)
    own_ns=$(figure "$2" "main thread's time per sample of its own: ")
    helper_ns=$(figure "$2" "helpers' time per sample traced: ")
    printf '| %s | %.2f | %.2f | %.2f | %s | %s | %s | %s / %s | %s | %s | %s | %d |\n' "$1" \
        "$tools_median" "$minipath_median" "$(echo "$minipath_median / $tools_median" | bc -l)" \
        "$(figure "$2" 'samples taken ready-made: ')" \
        "$(figure "$2" 'helper traces per picture sample: ')" \
        "$(figure "$2" "main thread's own samples per pixel: ")" \
        "$(figure "$2" "main thread's time: ")" "$(figure_after "$2" "main thread's time: ")" \
        "$(ratio "$own_ns" "$lone")" "$(ratio "$helper_ns" "$lone")" \
        "$(figure "$2" "main thread's time per sample in pixels taken whole: ")" \
        "$(( $(sort -n "$work/$2.tools.rss" | tail -n 1) / 1024 ))"
}

# The machine's capacity: one reduced render alone, then one for each core
# side by side, each on one thread, the pair of runs repeated `runs` times.
reduced=(render --threads 1 --width 300 --samples-per-pixel 10 -q -o /dev/null)
alone_times=() together_times=()
for ((run = 1; run <= runs; run++)); do
    start=$EPOCHREALTIME
    "$tools" "${reduced[@]}"
    alone_times+=("$(echo "$EPOCHREALTIME - $start" | bc)")
    start=$EPOCHREALTIME
    pids=()
    for ((copy = 0; copy < cores; copy++)); do
        "$tools" "${reduced[@]}" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
    together_times+=("$(echo "$EPOCHREALTIME - $start" | bc)")
done
alone=$(printf '%s\n' "${alone_times[@]}" | median)
together=$(printf '%s\n' "${together_times[@]}" | median)

echo
echo "Full picture, $runs runs, $cores cores to use; medians of wall-clock seconds of the whole process."
echo
echo "| threads | minipath-tools s | minipath s | ratio (minipath / tools) | samples taken ready-made % | helper traces per sample | main thread's own samples per pixel | main thread's s / of it, own samples s | main thread per own sample / lone | helper per sample / lone | ns per sample in pixels taken whole | peak resident MiB |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for threads in "${counts[@]}"; do
    row "$threads" "threads-$threads"
done
if [[ -n $two_cpus ]]; then
    row "default, taskset -c $two_cpus ($(sed -n 's/^threads: \([0-9]*\).*/\1/p' "$work/taskset-$two_cpus.stats" | head -n 1))" \
        "taskset-$two_cpus"
else
    echo "(no taskset, so no row on two CPUs; Debian: util-linux)"
fi
echo
echo "minipath's peak resident memory: $(( $(sort -n "$work/threads-1.minipath.rss" | tail -n 1) / 1024 )) MiB"
printf 'capacity: %d reduced renders side by side %.2f s, one alone %.2f s: C = %.1f of %d\n' \
    "$cores" "$together" "$alone" "$(echo "$cores * $alone / $together" | bc -l)" "$cores"
echo "every picture's SHA-256: $expected"
