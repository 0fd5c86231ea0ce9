#!/usr/bin/env bash
# Builds a Release tree in build/bench/, runs every benchmark of bench/ and
# prints one table of the figures that matter, each beside what it is
# measured against. The raw outputs stay in build/bench/results/. Takes about
# five minutes: the paced readout alone moves a full memory at the real line
# rate (2.4 minutes). --quick reads 10000 records instead of 65535. The paced
# readout is also measured in a real window (5000 records) on the X server of
# DISPLAY, or on an Xvfb with a window manager of its own when there is none.
#   scripts/bench.sh [--quick]
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"

readout_options=()
case "${1:-}" in
    --quick) readout_options=(--records 10000) ;;
    "") ;;
    *) echo "Usage: scripts/bench.sh [--quick]" >&2; exit 2 ;;
esac

install_missing cmake ninja-build g++ qt6-base-dev libstb-dev libbenchmark-dev python3 xvfb openbox x11-utils
export QT_QPA_PLATFORM=offscreen

build=$ZEB_ROOT/build/bench
results=$build/results
build_tree "$build" "bench_readout bench_files bench_graph bench_analysis bench_app" -DCMAKE_BUILD_TYPE=Release \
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

# on_screen CMD... runs CMD on a real X server: the one of DISPLAY when it
# answers, else an Xvfb of its own with openbox as the window manager, both
# ended afterwards.
on_screen() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        env -u QT_QPA_PLATFORM "$@"
        return
    fi
    local fifo display xvfb wm rc=0
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
    xvfb=$!
    read -r -t 20 display <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$display" ]; then
        kill "$xvfb" 2>/dev/null || true
        echo "Xvfb did not start: no figure in a real window" >&2
        return 1
    fi
    DISPLAY=:$display openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    DISPLAY=:$display env -u QT_QPA_PLATFORM "$@" || rc=$?
    kill "$wm" "$xvfb" 2>/dev/null || true
    wait "$wm" "$xvfb" 2>/dev/null || true
    return $rc
}
run readout "$build/bench_readout" "${readout_options[@]}"
run window on_screen "$build/bench_readout" --window
run files "$build/bench_files" --benchmark_out="$results/files.json" --benchmark_out_format=json
run graph "$build/bench_graph" --benchmark_out="$results/graph.json" --benchmark_out_format=json
run analysis "$build/bench_analysis" --benchmark_out="$results/analysis.json" --benchmark_out_format=json
run app "$build/bench_app"

echo
echo "ZEB $(git -C "$ZEB_ROOT" describe --always --dirty 2>/dev/null || echo '(no git)'), Release build," \
    "$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //') ($(nproc) cores), load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null)"
echo
python3 "$ZEB_ROOT/scripts/bench_table.py" "$results"
