#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) in
# build/fuzz/ and runs each for SECONDS (default 60) on a working corpus that
# starts from the seeds in fuzz/corpus/ and grows from run to run. Exits
# non-zero when a target crashes, hangs or breaks one of its checks; the input
# that did it is kept in build/fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 3600 fuzz_readout
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"

seconds=${1:-60}
[ $# -gt 0 ] && shift
case "$seconds" in
    ''|*[!0-9]*) echo "scripts/fuzz.sh: SECONDS must be a number, not '$seconds'" >&2; exit 2 ;;
esac
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_lov_reader fuzz_readout fuzz_settings)

# The system's default clang (14 on Debian 12, 19 on Debian 13) with the
# libFuzzer and sanitizer run-time of the same version.
# llvm brings llvm-symbolizer: without it a finding's stack is bare
# addresses, and the leak rules, which name functions, match nothing.
install_missing cmake ninja-build clang libclang-rt-dev llvm qt6-base-dev libstb-dev
export QT_QPA_PLATFORM=offscreen
# The leak rules of the test command, also when run alone.
export LSAN_OPTIONS=${LSAN_OPTIONS:-$leak_rules}

build=$ZEB_ROOT/build/fuzz
build_tree "$build" "${targets[*]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEB_FUZZ=ON -DZEB_TESTS=OFF -DZEB_BENCH=OFF
mkdir -p "$build/findings"

failed=()
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    work=$build/corpus/$name
    log=$build/$name.log
    mkdir -p "$work"
    echo "-- $target for $seconds s (log: $log)"
    # One input may take at most 10 s: a readout that does not end is a finding.
    if "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name-" "$work" "$ZEB_ROOT/fuzz/corpus/$name" >"$log" 2>&1; then
        grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$log" || true
    else
        failed+=("$target")
        grep -v '^INFO:' "$log" | tail -n 60
        echo "$target: FINDING, the input is in $build/findings/" >&2
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
echo "No findings in ${#targets[@]} fuzz target(s), $seconds s each."
