#!/usr/bin/env bash
# Builds a Release tree in build/bench/, runs every benchmark of bench/ and
# prints one table of the figures that matter, each beside what it is
# measured against. The raw outputs stay in build/bench/results/. Takes about
# five minutes: the paced readout alone moves a full memory at the real line
# rate (2.4 minutes). --quick reads 10000 records instead of 65535.
#   scripts/bench.sh [--quick]
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib.sh"

readout_options=()
case "${1:-}" in
    --quick) readout_options=(--records 10000) ;;
    "") ;;
    *) echo "Usage: scripts/bench.sh [--quick]" >&2; exit 2 ;;
esac

install_missing cmake ninja-build g++ qt6-base-dev libbenchmark-dev python3
export QT_QPA_PLATFORM=offscreen

build=$ZEB_ROOT/build/bench
results=$build/results
build_tree "$build" "bench_readout bench_files bench_graph bench_app" -DCMAKE_BUILD_TYPE=Release \
    -DZEB_TESTS=OFF -DZEB_BENCH=ON
rm -rf "$results"
mkdir -p "$results"

# A benchmark that misses a goal or a run that fails still leaves its figures.
run() {
    local name=$1
    shift
    echo "== $name"
    "$@" 2>&1 | tee "$results/$name.txt" || echo "($name ended with an error; see $results/$name.txt)"
}
run readout "$build/bench_readout" "${readout_options[@]}"
run files "$build/bench_files" --benchmark_out="$results/files.json" --benchmark_out_format=json
run graph "$build/bench_graph" --benchmark_out="$results/graph.json" --benchmark_out_format=json
run app "$build/bench_app"

echo
echo "ZEB $(git -C "$ZEB_ROOT" describe --always --dirty 2>/dev/null || echo '(no git)'), Release build," \
    "$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //') ($(nproc) cores), load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)"
echo
python3 "$ZEB_ROOT/scripts/bench_table.py" "$results"
