#!/usr/bin/env bash
# Installs what is missing, builds ZEB and its UniLog simulator, and starts ZEB
# with "COM1:" on the simulator (or on a real logger: --device /dev/ttyUSB0).
# The simulator stops when ZEB ends. Other options go to zeb (e.g. --scale 3).
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"

device=""
zeb_options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --device) device=${2:?--device needs a path such as /dev/ttyUSB0}; shift 2 ;;
        -h|--help)
            sed -n '2,4s/^# \{0,1\}//p' "$0"
            exit 0 ;;
        *) zeb_options+=("$1"); shift ;;
    esac
done

install_missing cmake ninja-build g++ qt6-base-dev libstb-dev qt6-translations-l10n

build=$ZEB_ROOT/build/run
build_tree "$build" "zeb zeb-sim zeb-cli zeb-icons" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_TESTS=OFF -DZEB_BENCH=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<TXT
ZEB is built, but there is no screen to show it on: neither DISPLAY nor
WAYLAND_DISPLAY is set (a text console, or ssh without -X).
Start this command from a terminal of your desktop, or log in with 'ssh -X'.
To see it without a screen, render a picture instead:
  $build/zeb --snapshot zeb.png --scale 2
TXT
    exit 2
fi

sim_pid=""
stop_simulator() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    [ -n "${sim_log:-}" ] && rm -f "$sim_log"
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

if [ -z "$device" ]; then
    sim_log=$(mktemp "${TMPDIR:-/tmp}/zeb-sim.XXXXXX")
    "$build/zeb-sim" >"$sim_log" 2>&1 &
    sim_pid=$!
    # The simulator prints the pseudo-terminal it opened; wait for it a little.
    for _ in $(seq 50); do
        device=$(grep -o -m1 '/dev/[^[:space:]]*' "$sim_log" || true)
        [ -n "$device" ] && break
        if ! kill -0 "$sim_pid" 2>/dev/null; then break; fi
        sleep 0.1
    done
    if [ -z "$device" ]; then
        echo "The UniLog simulator did not start:" >&2
        cat "$sim_log" >&2
        exit 1
    fi
    echo "UniLog simulator on $device (COM1: of this run)"
fi

status=0
"$build/zeb" --port "COM1:=$device" "${zeb_options[@]}" || status=$?
exit "$status"
