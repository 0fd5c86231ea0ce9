#!/usr/bin/env bash
# Runs every test program of a built tree under Valgrind memcheck, one by one,
# and then zeb, zeb-cli and zeb-sim themselves through a readout, a file and
# the graph. Slow (about ten minutes on two cores), so it is not part of CI: the
# sanitizer build of scripts/test.sh covers the same ground there. Exits
# non-zero when memcheck reports an error or a definite leak in any of them.
#   scripts/valgrind.sh [BUILD-DIR]        default build/test (made by scripts/test.sh)
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"

build=${1:-$ZEB_ROOT/build/test}
install_missing valgrind
if [ ! -x "$build/zeb" ] || [ ! -x "$build/zeb-sim" ]; then
    echo "No built tree in $build: run scripts/test.sh first, or name a build folder." >&2
    exit 2
fi
export QT_QPA_PLATFORM=offscreen
logs=$build/valgrind
rm -rf "$logs"
mkdir -p "$logs"
work=$(mktemp -d /tmp/zeb-valgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ZEB_SETTINGS=$work/settings.ini XDG_RUNTIME_DIR=$work
# Memcheck cannot follow the machine code that PCRE2 compiles at run time
# (Qt's file dialogs filter names with regular expressions), so Qt matches
# without it here.
export QT_ENABLE_REGEXP_JIT=0
# A death test's child runs as a fresh process, not as a forked copy that
# ends with _Exit: memcheck would count everything the copy inherited and
# never freed as lost, and fail the test with its own exit code.
export GTEST_DEATH_TEST_STYLE=threadsafe

# Exit code 99 marks a memcheck finding, apart from a test that fails because
# everything runs twenty times slower than its time-outs expect.
memcheck=(valgrind --error-exitcode=99 --errors-for-leak-kinds=definite --leak-check=full
          --num-callers=30 --suppressions="$ZEB_ROOT/scripts/valgrind.supp")
findings=()
slow=()
check() {
    local name=$1 code=0
    shift
    echo "-- $name"
    "${memcheck[@]}" --log-file="$logs/$name.log" "$@" >"$logs/$name.out" 2>&1 || code=$?
    if [ "$code" -eq 99 ]; then
        findings+=("$name")
        grep -E -A12 'Invalid|uninitialised|Mismatched|definitely lost in' "$logs/$name.log" | head -n 60
    elif [ "$code" -ne 0 ]; then
        slow+=("$name")
        tail -n 5 "$logs/$name.out"
    fi
}

for program in "$build"/test_*; do
    [ -x "$program" ] && [ -f "$program" ] && check "$(basename "$program")" "$program"
done

# The programs the tests start, under memcheck themselves.
"$build/zeb-sim" --records 3000 --recordings 3 --bad-checksum-every 97 >"$work/sim.out" </dev/null &
sim=$!
sleep 1
device=$(head -n 1 "$work/sim.out")
check zeb-cli-readout "$build/zeb-cli" --port "$device" --timeout 500 --tries 3 readout "$work/memory.lov"
kill "$sim"
wait "$sim" 2>/dev/null || true
check zeb-open-and-graph "$build/zeb" --snapshot "$work/graph.png" --file "$work/memory.lov" --steps "1100 1240"
check zeb-details-and-options "$build/zeb" --snapshot "$work/details.png" --file "$work/memory.lov" --steps "1100 1230 1 1150 1 1140"
check zeb-save-csv "$build/zeb" --snapshot "$work/save.png" --file "$work/memory.lov" --file "$work/memory.csv" --steps "1100 1110"
mkfifo "$work/sim-input"
"${memcheck[@]}" --log-file="$logs/zeb-sim.log" "$build/zeb-sim" --records 500 --missing-byte 100 --extra-byte 200 \
    <"$work/sim-input" >"$work/sim2.out" 2>&1 &
sim=$!
exec 3>"$work/sim-input"
for _ in $(seq 100); do [ -s "$work/sim2.out" ] && break; sleep 0.2; done
check zeb-cli-against-checked-sim "$build/zeb-cli" --port "$(head -n 1 "$work/sim2.out")" --timeout 500 --tries 5 \
    readout "$work/memory2.lov"
exec 3>&-
code=0
wait "$sim" || code=$?
if [ "$code" -eq 99 ]; then
    findings+=(zeb-sim)
    grep -E -A12 'Invalid|uninitialised|Mismatched|definitely lost in' "$logs/zeb-sim.log" | head -n 60
fi

echo
[ ${#slow[@]} -gt 0 ] && echo "Failed for other reasons (see $logs/*.out; mostly time-outs under the slow-down): ${slow[*]}"
if [ ${#findings[@]} -gt 0 ]; then
    echo "Memcheck findings in: ${findings[*]} (logs in $logs)" >&2
    exit 1
fi
echo "No memcheck findings (logs in $logs)."
