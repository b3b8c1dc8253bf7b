#!/usr/bin/env bash
# Builds and tests the project in several configurations, and checks that
# every one of them writes the same picture, byte for byte, and the same
# unquantised colours, to the last bit, as the default build (gcc-release).
# Exactness is a property of the build, so each new compiler, flag,
# optimisation level or processor is a new chance to lose it.
#
#   scripts/check_builds.sh [preset ...]     default: gcc-release gcc-debug gcc-native clang-release sanitize thread-sanitizer
#
# Each configuration runs its CMake workflow preset (configure, build, every
# test), then renders a reduced picture, its unquantised averages (also on
# threads, and from a seeded sequence) with render_driver (same scene,
# camera and render loop, fewer pixels, samples and bounces) and, where
# FULL_RENDER selects it, the full picture with
# minipath. The aarch64 preset is a cross build for 64-bit Arm whose
# programs run under qemu-aarch64-static. The default build is always
# checked first, as the reference, even when it is not named.
#
# Environment:
#   FULL_RENDER  configurations that also render the full picture: "native"
#                (the default: all but aarch64, which emulation makes slow),
#                "all", "none", or a list such as "gcc-release clang-release"
#   REDUCED      arguments of render_driver for the reduced picture: width,
#                samples, bounces (default "160 8 10")
#   JOBS         parallel build jobs and tests (default: the processors here)
#   THREADS      threads of the parallel reduced render (default 4)
#   SEED         the seed of the seeded reduced render (default 7)
#
# Prints a table of configuration, test result, picture and its SHA-256, and
# whether it equals the default build's, then the line "configurations: N passed,
# N failed". Exits non-zero on any failed step or mismatch. Logs and pictures
# stay in build-<preset>/check_builds/.
set -uo pipefail
cd "$(dirname "$0")/.."

reference=gcc-release
all_presets=(gcc-release gcc-debug gcc-native clang-release sanitize thread-sanitizer)
full_render=${FULL_RENDER:-native}
reduced=${REDUCED:-160 8 10}
jobs=${JOBS:-$(nproc)}
threads=${THREADS:-4}
seed=${SEED:-7}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs

# The sanitizer build stops at its first report, in ctest (its test preset says
# so too) and in the renders below.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

selected() {  # selected PRESET: whether FULL_RENDER selects PRESET
    case " $full_render " in
        *" all "* | *" $1 "*) return 0 ;;
        *" native "*) [[ $1 != aarch64 ]] ;;
        *) return 1 ;;
    esac
}

runner() {  # runner PRESET: the words that run one of its programs here
    if [[ $1 == aarch64 ]]; then
        echo "qemu-aarch64-static -L /usr/aarch64-linux-gnu"
    fi
}

presets=("$@")
[[ ${#presets[@]} -gt 0 ]] || presets=("${all_presets[@]}")
order=("$reference")
for preset in "${presets[@]}"; do
    [[ $preset == "$reference" ]] || order+=("$preset")
done

# The reference renders the full picture whenever any configuration does.
reference_full=false
for preset in "${order[@]}"; do
    selected "$preset" && reference_full=true
done

declare -A tests_result full_sha reduced_sha raw_sha threads_sha seeded_sha problems

step() {  # step PRESET NAME COMMAND...: runs COMMAND with its output in the preset's log
    local preset=$1 name=$2
    shift 2
    local log="build-$preset/check_builds/$name.log"
    local start=$SECONDS
    printf '%-14s %-10s ... ' "$preset" "$name" >&2
    if "$@" > "$log" 2>&1; then
        echo "ok ($((SECONDS - start)) s)" >&2
        return 0
    fi
    echo "FAILED ($((SECONDS - start)) s), last lines of $log:" >&2
    tail -n 25 "$log" | sed 's/^/    /' >&2
    return 1
}

render() {  # render PRESET NAME COMMAND...: the SHA-256 of the picture COMMAND writes
    local preset=$1 name=$2
    shift 2
    local picture="build-$preset/check_builds/$name.ppm"
    if step "$preset" "$name" sh -c '"$@" > "$0"' "$picture" "$@"; then
        sha256sum < "$picture" | cut -d' ' -f1
    else
        echo "render FAILED"
    fi
}

for preset in "${order[@]}"; do
    mkdir -p "build-$preset/check_builds"
    full_sha[$preset]="-"
    reduced_sha[$preset]="-"
    raw_sha[$preset]="-"
    threads_sha[$preset]="-"
    seeded_sha[$preset]="-"
    problems[$preset]=0
    tests_result[$preset]="passed"
    if ! step "$preset" workflow cmake --workflow --preset "$preset"; then
        tests_result[$preset]="FAILED"
        problems[$preset]=1
        [[ -x build-$preset/reference/render_driver ]] || continue
    fi

    # The runner and render_driver's arguments are separate words.
    # shellcheck disable=SC2046,SC2086
    reduced_sha[$preset]=$(render "$preset" reduced $(runner "$preset") "build-$preset/reference/render_driver" $reduced)
    # The same render's unquantised averages, which the 8-bit image would hide.
    # shellcheck disable=SC2046,SC2086
    raw_sha[$preset]=$(render "$preset" raw $(runner "$preset") "build-$preset/reference/render_driver" --raw $reduced)
    # Those averages again, on several threads.
    # shellcheck disable=SC2046,SC2086
    threads_sha[$preset]=$(render "$preset" threads $(runner "$preset") "build-$preset/reference/render_driver" --raw --threads "$threads" $reduced)
    # The averages of samples drawn from a seeded sequence.
    # shellcheck disable=SC2046,SC2086
    seeded_sha[$preset]=$(render "$preset" seeded $(runner "$preset") "build-$preset/reference/render_driver" --raw --seed "$seed" $reduced)
    if selected "$preset" || { [[ $preset == "$reference" ]] && $reference_full; }; then
        # shellcheck disable=SC2046
        full_sha[$preset]=$(render "$preset" full $(runner "$preset") "build-$preset/minipath")
    fi
done

compare() {  # compare PRESET SHA REFERENCE_SHA
    if [[ $2 == "-" ]]; then
        echo "-"
    elif [[ $2 == *FAILED* || $3 == "-" || $3 == *FAILED* ]]; then
        echo "unknown"
    elif [[ $1 == "$reference" ]]; then
        echo "reference"
    elif [[ $2 == "$3" ]]; then
        echo "equal"
    else
        echo "DIFFERENT"
    fi
}

echo
echo "Full picture: minipath; reduced: render_driver $reduced; raw: its unquantised averages (--raw);"
echo "threads: the raw averages on $threads threads (--threads $threads), against the default build's serial ones;"
echo "seeded: the raw averages of samples drawn from the sequence that srand($seed) starts (--seed $seed)"
printf '%-14s %-10s %-8s %-64s %s\n' configuration tests picture "image SHA-256" "vs $reference"
for preset in "${order[@]}"; do
    for picture in full reduced raw threads seeded; do
        compared=$preset
        case $picture in
            full) sha=${full_sha[$preset]} reference_sha=${full_sha[$reference]} ;;
            reduced) sha=${reduced_sha[$preset]} reference_sha=${reduced_sha[$reference]} ;;
            raw) sha=${raw_sha[$preset]} reference_sha=${raw_sha[$reference]} ;;
            # Compared with the serial averages, the reference's own included.
            threads) sha=${threads_sha[$preset]} reference_sha=${raw_sha[$reference]} compared=threads ;;
            seeded) sha=${seeded_sha[$preset]} reference_sha=${seeded_sha[$reference]} ;;
        esac
        verdict=$(compare "$compared" "$sha" "$reference_sha")
        [[ $verdict == DIFFERENT || $verdict == unknown || $sha == *FAILED* ]] &&
            problems[$preset]=1
        printf '%-14s %-10s %-8s %-64s %s\n' "$preset" "${tests_result[$preset]}" "$picture" \
            "$sha" "$verdict"
    done
done

# A configuration passes when its tests pass and its pictures equal the reference's.
passed=0 failed=0
for preset in "${order[@]}"; do
    if [[ ${problems[$preset]} == 0 ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo
echo "configurations: $passed passed, $failed failed"
((failed == 0))
