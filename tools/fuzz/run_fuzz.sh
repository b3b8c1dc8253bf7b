#!/usr/bin/env bash
# Runs the picture readers' fuzz target for SECONDS from the seed corpus,
# which it only reads: what it finds goes to a scratch folder, and any
# crash, leak, timeout or allocation past 256 MiB fails the run, its input
# kept beside the build for a look. A PPM of at most 4096 bytes holds far
# less; a PNG's header may ask for as much as its bytes hold at deflate's
# best (1032 to 1), six bytes of samples for each pixel of one bit, some
# 200 MiB, which the reader allocates before it decodes.
#
#   run_fuzz.sh path/to/picture_reader_fuzz path/to/corpus SECONDS
set -uo pipefail
fuzzer=${1:?usage: run_fuzz.sh path/to/picture_reader_fuzz path/to/corpus seconds}
seeds=${2:?the seed corpus}
seconds=${3:?how long to run}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=$(pwd)/picture_reader_fuzz_findings
mkdir -p "$findings"

"$fuzzer" -max_total_time="$seconds" -runs=100000000 -max_len=4096 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=256 -dict="$(dirname "$0")/pictures.dict" \
    -artifact_prefix="$findings/" -print_final_stats=1 "$work" "$seeds"
