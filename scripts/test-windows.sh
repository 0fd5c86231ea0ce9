#!/usr/bin/env bash
# Proves the Windows build under Wine. Installs what is missing, cross-builds
# zeb-cli.exe (without Qt, statically linked) with mingw-w64, builds zeb-sim
# and zeb-cli for Linux beside it, starts zeb-sim on a pseudo-terminal, maps
# it as COM5 of a Wine prefix of its own and runs zeb-cli.exe against it:
# every answer, file and request on the line must be the one the Linux build
# gives for the same logger. Then the registry settings, a paced readout
# measured against the line, and the test programs that need no Qt (the
# platform's conformance suite, the serial link, the commands, the readout
# and the dialogs on the headless backend, the files), cross-built too and
# run under Wine against the Linux zeb-sim. Exits non-zero on any failure.
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib.sh"

# wine64 is the 64-bit loader; wine brings the commands (wine, wineboot,
# wineserver) that start it.
install_missing cmake ninja-build g++ qt6-base-dev \
    g++-mingw-w64-x86-64-posix wine wine64 googletest
# Where armhf packages are enabled (scripts/package.sh for the 32-bit Pi),
# wine64's recommendation wine32 can arrive as wine32:armhf, and the wine
# command then runs Wine for ARM under emulation.
for foreign in $(dpkg --print-foreign-architectures); do
    [ "$foreign" = i386 ] && continue
    if dpkg-query -W -f='${Status}' "wine32:$foreign" 2>/dev/null | grep -q 'install ok installed'; then
        echo "wine32:$foreign takes over the wine command; remove it first: apt-get remove wine32:$foreign" >&2
        exit 1
    fi
done

began=$(date +%s)
# ZEB_HOST_BUILD may name a Linux build tree that has zeb-sim and zeb-cli
# already; otherwise they are built here.
HOST=${ZEB_HOST_BUILD:-$ZEB_ROOT/build/windows-host}
WIN=$ZEB_ROOT/build/windows
if [ -z "${ZEB_HOST_BUILD:-}" ]; then
    echo "== Build zeb-sim and zeb-cli for Linux =="
    build_tree "$HOST" "zeb-sim zeb-cli" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_TESTS=OFF -DZEB_BENCH=OFF
fi
echo "== Cross-build zeb.exe, zeb-cli.exe and the test programs without Qt =="
# GoogleTest is built from Debian's sources (googletest) with the cross
# compiler; the test programs start the Linux zeb-sim.
build_tree "$WIN" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_QT=OFF -DZEB_TESTS=ON \
    -DZEB_HOST_SIM="$HOST/zeb-sim" -DCMAKE_TOOLCHAIN_FILE="$ZEB_ROOT/cmake/mingw-w64-x86_64.cmake"

WORK=$(mktemp -d /tmp/zeb-windows-XXXXXX)
export WINEPREFIX=$WIN/wine-prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine decodes its command lines by the locale: umlauts need a UTF-8 one.
export LC_ALL=C.UTF-8
SIM_PID=
SIM_IN=

stop_sim() {
    if [ -n "$SIM_IN" ]; then exec {SIM_IN}>&-; SIM_IN=; fi
    if [ -n "$SIM_PID" ]; then
        kill "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
        SIM_PID=
    fi
}

cleanup() {
    stop_sim
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

echo "== Wine prefix $WINEPREFIX =="
# A server left over from an earlier run that was killed would hang wineboot.
wineserver -k >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then wineboot -i; fi
wineserver -w
# One wine server for the whole run: each program then starts in a second.
wineserver -p
wine reg delete 'HKCU\Software\ZEB' /f >/dev/null 2>&1 || true

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

SIM_COUNT=0
# start_sim COMn OPTION...: zeb-sim on a fresh pseudo-terminal, mapped as the
# COM port of the prefix; SIM_DEV, SIM_LOG are set. It ends when its standard
# input (a pipe held by this script) closes.
start_sim() {
    local port=$1
    shift
    stop_sim
    SIM_COUNT=$((SIM_COUNT + 1))
    SIM_LOG=$WORK/sim-$SIM_COUNT.log
    local in=$WORK/sim-$SIM_COUNT.in out=$WORK/sim-$SIM_COUNT.out
    mkfifo "$in"
    "$HOST/zeb-sim" --log "$SIM_LOG" "$@" <"$in" >"$out" &
    SIM_PID=$!
    exec {SIM_IN}>"$in"
    local waited=0
    while [ ! -s "$out" ] && [ $waited -lt 100 ]; do sleep 0.05; waited=$((waited + 1)); done
    SIM_DEV=$(head -n 1 "$out")
    [ -n "$SIM_DEV" ] || { echo "zeb-sim printed no device" >&2; exit 1; }
    ln -sfn "$SIM_DEV" "$WINEPREFIX/dosdevices/${port,,}"
}

# The Windows name of a file here (Wine's drive Z: is the root).
winpath() { echo "Z:${1//\//\\}"; }

# run_win NAME ARG...: zeb-cli.exe with the arguments; NAME.out, NAME.err
# (line ends as Linux has them) and NAME.code in WORK.
run_win() {
    local name=$1
    shift
    local code=0
    wine "$WIN/zeb-cli.exe" "$@" >"$WORK/$name.out.crlf" 2>"$WORK/$name.err.crlf" || code=$?
    tr -d '\r' <"$WORK/$name.out.crlf" >"$WORK/$name.out"
    tr -d '\r' <"$WORK/$name.err.crlf" >"$WORK/$name.err"
    echo "$code" >"$WORK/$name.code"
}

# run_linux NAME ARG...: the Linux zeb-cli with a settings file of its own.
run_linux() {
    local name=$1
    shift
    local code=0
    ZEB_SETTINGS=${LINUX_SETTINGS:-$WORK/empty.ini} "$HOST/zeb-cli" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" || code=$?
    echo "$code" >"$WORK/$name.code"
}

# same NAME-A NAME-B WHAT: exit code, standard output and error agree.
same() {
    local a=$1 b=$2 what=$3 part
    for part in code out err; do
        if ! cmp -s "$WORK/$a.$part" "$WORK/$b.$part"; then
            fail "$what: $part differs"
            diff "$WORK/$a.$part" "$WORK/$b.$part" | head -n 10 >&2 || true
            return
        fi
    done
    pass "$what (exit $(cat "$WORK/$a.code"))"
}

# The save time is the one part of a .lov file that two saves do not share.
masked() { sed -E 's/[0-9]{2}\.[0-9]{2}\.[0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}/<save time>/g' "$1"; }

same_file() {
    if cmp -s <(masked "$1") <(masked "$2"); then pass "$3"; else fail "$3: the files differ"; fi
}

# compare_on_sim WHAT "SIM OPTIONS" CLI-ARGUMENT...: the same command on two
# fresh simulators of the same kind, Linux then Windows; output, exit code and
# every byte the logger received must agree.
compare_on_sim() {
    local what=$1 options=$2
    shift 2
    local id=c$SIM_COUNT
    # shellcheck disable=SC2086
    start_sim COM5 $options
    run_linux "$id-linux" --port "COM5:=$SIM_DEV" "$@"
    local linuxLog=$SIM_LOG
    # shellcheck disable=SC2086
    start_sim COM5 $options
    run_win "$id-win" --port COM5: "$@"
    same "$id-linux" "$id-win" "$what"
    sleep 0.1
    if cmp -s "$linuxLog" "$SIM_LOG"; then pass "$what: the logger received the same bytes"
    else fail "$what: the logger received other bytes"; diff "$linuxLog" "$SIM_LOG" | head -n 10 >&2 || true; fi
}

: >"$WORK/empty.ini"
FAST="--timeout 30 --tries 2"

echo "== zeb-cli.exe against zeb-sim on COM5 =="
compare_on_sim "status" "" status
compare_on_sim "set --yes" "" set --yes rate=1s blades=3 sensor=80A a1-mode=millivolt
compare_on_sim "set of a bad value" "" set --yes rate=3s
compare_on_sim "clear --yes" "" clear --yes
compare_on_sim "start" "" start
compare_on_sim "stop" "" stop
compare_on_sim "silent logger" "--silent" $FAST status
compare_on_sim "logger answering W" "--answer-w" $FAST status
compare_on_sim "W first, then F" "--answer-w-first 1" $FAST status
for fault in --bad-checksum --missing-byte --extra-byte --zero-frame --no-answer --non-data; do
    compare_on_sim "damaged status answer ($fault)" "$fault status" $FAST status
done
compare_on_sim "damaged ack of set" "--missing-byte ack" $FAST set --yes blades=4

echo "== readout: the files of the Linux build, byte for byte =="
memory="--records 700 --recordings 3 --non-data-at 100 --bad-checksum-every 37 --pause-in 250"
for format in lov de.csv en.csv; do
    csv=()
    case $format in de.csv) csv=(--csv-format de) ;; en.csv) csv=(--csv-format en) ;; esac
    # shellcheck disable=SC2086
    start_sim COM5 $memory
    run_linux "readout-$format-linux" --port "COM5:=$SIM_DEV" "${csv[@]}" readout "$WORK/linux.$format"
    run_win "readout-$format-win" --port COM5: "${csv[@]}" readout "$(winpath "$WORK/win.$format")"
    sed -i "s|$(winpath "$WORK/win.$format" | sed 's/\\/\\\\/g')|$WORK/linux.$format|" "$WORK/readout-$format-win.out"
    same "readout-$format-linux" "readout-$format-win" "readout to .$format with damaged answers on the way"
    same_file "$WORK/linux.$format" "$WORK/win.$format" "readout .$format equals the Linux file"
done
# shellcheck disable=SC2086
start_sim COM5 --records 120 --recordings 2 --silent-after 60
run_linux "readout-cut-linux" --port "COM5:=$SIM_DEV" $FAST readout "$WORK/cut-linux.lov"
# shellcheck disable=SC2086
start_sim COM5 --records 120 --recordings 2 --silent-after 60
run_win "readout-cut-win" --port COM5: $FAST readout "$(winpath "$WORK/cut-win.lov")"
sed -i "s|$(winpath "$WORK/cut-win.lov" | sed 's/\\/\\\\/g')|$WORK/cut-linux.lov|" "$WORK/readout-cut-win.out"
same "readout-cut-linux" "readout-cut-win" "readout that the logger breaks off"
same_file "$WORK/cut-linux.lov" "$WORK/cut-win.lov" "what a broken-off readout saved equals the Linux file"

echo "== live =="
start_sim COM5
run_win live-win --port COM5: live --count 5
lines=$(wc -l <"$WORK/live-win.out")
if [ "$(cat "$WORK/live-win.code")" = 0 ] && [ "$lines" = 6 ] && ! grep -q '^-' "$WORK/live-win.out"; then
    pass "live --count 5: a header and five lines of values"
else
    fail "live --count 5: exit $(cat "$WORK/live-win.code"), $lines lines"; cat "$WORK/live-win.out" "$WORK/live-win.err" >&2
fi
if [ "$(grep -c '^76$' "$SIM_LOG" || true)" = 5 ]; then pass "live: five requests on the line"; else fail "live: $(grep -c '^76$' "$SIM_LOG" || true) requests"; fi

echo "== files without a logger =="
run_linux info-linux info "$WORK/linux.lov"
run_win info-win info "$(winpath "$WORK/linux.lov")"
sed -i "s|$(winpath "$WORK/linux.lov" | sed 's/\\/\\\\/g')|$WORK/linux.lov|" "$WORK/info-win.out"
same info-linux info-win "info of a .lov file"
run_linux convert-linux convert "$WORK/linux.lov" "$WORK/conv-linux.csv"
run_win convert-win convert "$(winpath "$WORK/linux.lov")" "$(winpath "$WORK/conv-win.csv")"
same_file "$WORK/conv-linux.csv" "$WORK/conv-win.csv" "convert .lov to CSV equals the Linux file"
echo "an older file" >"$WORK/conv-again.csv"
run_win convert-again convert "$(winpath "$WORK/linux.lov")" "$(winpath "$WORK/conv-again.csv")"
if cmp -s "$WORK/conv-win.csv" "$WORK/conv-again.csv" && ! ls "$WORK" | grep -q zeb-temp; then
    pass "a save replaces an existing file whole and leaves no temporary file"
else
    fail "replacing a file: $(ls "$WORK" | grep zeb-temp || echo "other bytes")"
fi
run_win plot-win plot "$(winpath "$WORK/linux.lov")" "$(winpath "$WORK/plot.png")"
if [ "$(cat "$WORK/plot-win.code")" = 2 ] && grep -q "Qt" "$WORK/plot-win.err" && [ ! -e "$WORK/plot.png" ]; then
    pass "plot says that it needs the build with Qt: $(head -n 1 "$WORK/plot-win.err")"
else
    fail "plot: exit $(cat "$WORK/plot-win.code")"; cat "$WORK/plot-win.err" >&2
fi

echo "== settings from the registry (HKCU\\Software\\ZEB) =="
reg_add() { wine reg add "HKCU\\Software\\ZEB\\$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null; }
reg_add Defaults ComPort COM6:
reg_add Defaults TimeOut 40
reg_add Defaults TryOuts 3
reg_add Defaults German No
reg_add Sensor Analog1 "Drehzahl ü"
reg_add Sensor Analog3 "Höhe 2"
cat >"$WORK/same-as-registry.ini" <<'EOF'
[Defaults]
ComPort=COM6:
TimeOut=40
TryOuts=3
German=No
[Sensor]
Analog1=Drehzahl ü
Analog3=Höhe 2
EOF
start_sim COM6 --records 300 --recordings 2
run_win reg-readout-win readout "$(winpath "$WORK/reg-win.csv")"
LINUX_SETTINGS=$WORK/same-as-registry.ini run_linux reg-readout-linux --port "COM6:=$SIM_DEV" readout "$WORK/reg-linux.csv"
if [ "$(cat "$WORK/reg-readout-win.code")" = 0 ]; then pass "no --port: the registry's COM6: reached the logger"
else fail "registry port: exit $(cat "$WORK/reg-readout-win.code")"; cat "$WORK/reg-readout-win.err" >&2; fi
same_file "$WORK/reg-linux.csv" "$WORK/reg-win.csv" "CSV with the registry's decimal point and channel names equals the Linux file of the same settings"
if grep -q "Drehzahl ü" "$WORK/reg-win.csv"; then pass "the registry's Analog1 is in the CSV header"; else fail "Analog1 not in the CSV"; fi
start_sim COM6 --silent
run_win reg-silent-win status
sleep 0.1
tries=$(grep -c '^54$' "$SIM_LOG" || true)
if [ "$tries" = 3 ] && grep -q "Kein UniLog gefunden!" "$WORK/reg-silent-win.err"; then pass "the registry's TryOuts: 3 handshakes, then 'Kein UniLog gefunden!'"
else fail "registry TryOuts: $tries handshakes"; cat "$WORK/reg-silent-win.err" >&2; fi
# The options of the command line win over the registry; --settings replaces it.
start_sim COM6 --silent
run_win reg-override-win --tries 1 status
sleep 0.1
tries=$(grep -c '^54$' "$SIM_LOG" || true)
if [ "$tries" = 1 ]; then pass "--tries 1 overrides the registry"; else fail "--tries over the registry: $tries handshakes"; fi
start_sim COM6 --records 300 --recordings 2
run_win ini-readout-win --settings "$(winpath "$WORK/same-as-registry.ini")" readout "$(winpath "$WORK/ini-win.csv")"
same_file "$WORK/reg-linux.csv" "$WORK/ini-win.csv" "--settings FILE.ini reads as the registry does"
wine reg delete 'HKCU\Software\ZEB' /f >/dev/null 2>&1 || true
stop_sim

echo "== paced readout (115200 baud) under Wine =="
records=${ZEB_PACED_RECORDS:-2000}
start_sim COM5 --paced --records "$records" --recordings 1
t0=$(date +%s.%N)
run_win paced-win --port COM5: readout "$(winpath "$WORK/paced.lov")"
t1=$(date +%s.%N)
# The same on Linux beside it, for what the machine allows right now.
start_sim COM5 --paced --records "$records" --recordings 1
t2=$(date +%s.%N)
run_linux paced-linux --port "COM5:=$SIM_DEV" readout "$WORK/paced-linux.lov"
t3=$(date +%s.%N)
stop_sim
if [ "$(cat "$WORK/paced-win.code")" = 0 ] && [ "$(cat "$WORK/paced-linux.code")" = 0 ]; then
    # The Wine time includes starting the program (about a second with the
    # server running); the line allows 115200 / 250 = 460.8 records/s.
    awk -v n="$records" -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" 'BEGIN {
        s = b - a; r = n / s; l = n / (d - c)
        printf "paced readout under Wine: %d records in %.2f s = %.1f records/s, %.1f %% of the line limit 460.8/s\n", n, s, r, r / 460.8 * 100
        printf "the Linux build on this machine now: %.1f records/s, %.1f %% of the line limit\n", l, l / 460.8 * 100 }'
else
    fail "paced readout: exit $(cat "$WORK/paced-win.code") under Wine, $(cat "$WORK/paced-linux.code") on Linux"
    cat "$WORK/paced-win.err" "$WORK/paced-linux.err" >&2
fi

"$ZEB_ROOT/scripts/windows-screens.sh" "$WIN" "$HOST" || fail "the screens of zeb.exe against the Linux build (above)"
echo "== the test programs without Qt under Wine =="
# Each starts zeb-sim itself for every case and opens its pseudo-terminal as
# a serial port by its Unix path (\\?\Z:\dev\pts\N). Dialogs run on the
# headless backend; the cases that need POSIX (termios, permissions, links,
# file size limits, /dev/full) are left out of this build; see the tests.
for program in test_platform test_serial test_commands test_readout test_setup_dialog test_live test_graph \
    test_model test_views test_files test_file_services; do
    log=$WORK/$program.log
    code=0
    timeout 600 wine "$WIN/$program.exe" >"$log.crlf" 2>&1 || code=$?
    tr -d '\r' <"$log.crlf" >"$log"
    passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log")
    skipped=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' "$log")
    if [ "$code" = 0 ] && [ -n "$passed" ] && ! grep -q '^\[  FAILED  \]' "$log"; then
        pass "$program.exe: ${passed} passed, ${skipped:-0} skipped"
    else
        fail "$program.exe: exit $code"
        grep -E '^\[  FAILED  \]|Failure|^Expected|^  (Actual|Which is)' "$log" | head -n 40 >&2 || tail -n 20 "$log" >&2
    fi
done

echo "== took $(($(date +%s) - began)) s =="
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "All Windows checks passed under Wine."
