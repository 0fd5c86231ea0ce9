#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds
# a second tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole suite again; then runs each fuzz target for a minute
# (ZEB_FUZZ_SECONDS); last the Windows build under Wine
# (scripts/test-windows.sh, with the programs of the first tree). Exits
# non-zero on any failure.
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"

install_missing cmake ninja-build g++ qt6-base-dev libstb-dev qt6-translations-l10n \
    libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream shared-mime-info libxml2-utils

# The tests bring their own settings file and run Qt offscreen; a desktop's
# display or a user's settings play no part.
export QT_QPA_PLATFORM=offscreen

echo "== Build and test (RelWithDebInfo) =="
build_tree "$ZEB_ROOT/build/test" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_TESTS=ON -DZEB_BENCH=ON
ctest --test-dir "$ZEB_ROOT/build/test" --output-on-failure --no-tests=error

echo "== Build and test with AddressSanitizer + UndefinedBehaviorSanitizer =="
build_tree "$ZEB_ROOT/build/sanitize" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_TESTS=ON -DZEB_BENCH=OFF -DZEB_SANITIZE=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-$leak_rules}
# Every process writes its reports to a file of its own: the tests start
# zeb-sim, zeb and zeb-cli, whose findings would otherwise pass unseen when
# the test does not look at how they ended.
reports=$ZEB_ROOT/build/sanitize/reports
rm -rf "$reports"
mkdir -p "$reports"
status=0
ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/asan" UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$reports/ubsan" \
    ctest --test-dir "$ZEB_ROOT/build/sanitize" --output-on-failure --no-tests=error || status=$?
if [ -n "$(ls -A "$reports")" ]; then
    echo "Sanitizer reports (of the tests or of a program they started):" >&2
    cat "$reports"/* >&2
    status=1
fi
[ "$status" -eq 0 ] || exit "$status"

echo "== Fuzz: every libFuzzer target for ${ZEB_FUZZ_SECONDS:-60} s =="
bash "$ZEB_ROOT/scripts/fuzz.sh" "${ZEB_FUZZ_SECONDS:-60}"

echo "== Windows: zeb.exe, zeb-cli.exe, the tests and the installer under Wine =="
ZEB_HOST_BUILD=$ZEB_ROOT/build/test bash "$ZEB_ROOT/scripts/test-windows.sh"

echo "All tests passed, plain, under the sanitizers and under Wine; the fuzzers found nothing."
