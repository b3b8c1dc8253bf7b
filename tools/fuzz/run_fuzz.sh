#!/usr/bin/env bash
# Runs the PPM reader's fuzz target for SECONDS from the seed corpus, which
# it only reads: what it finds goes to a scratch folder, and any crash,
# leak, timeout or allocation past 64 MiB (the inputs are far smaller)
# fails the run, its input kept beside the build for a look.
#
#   run_fuzz.sh path/to/ppm_reader_fuzz path/to/corpus SECONDS
set -uo pipefail
fuzzer=${1:?usage: run_fuzz.sh path/to/ppm_reader_fuzz path/to/corpus seconds}
seeds=${2:?the seed corpus}
seconds=${3:?how long to run}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=$(pwd)/ppm_reader_fuzz_findings
mkdir -p "$findings"

"$fuzzer" -max_total_time="$seconds" -runs=100000000 -max_len=4096 -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=64 -dict="$(dirname "$0")/ppm.dict" \
    -artifact_prefix="$findings/" -print_final_stats=1 "$work" "$seeds"
