#!/usr/bin/env bash
# Proves the Windows build under Wine. Installs what is missing, cross-builds
# with mingw-w64 (without Qt, statically linked) what the chosen sections
# need, builds zeb-sim, zeb-cli and zeb for Linux beside it, and runs the
# sections on an X server of the script's own (Xvfb) with zeb-sim on a
# pseudo-terminal as a COM port of a Wine prefix of its own:
#   cli        zeb-cli.exe against zeb-sim on COM5: every answer, file and
#              request on the line the one the Linux build gives for the same
#              logger; live values; the files without a logger
#   registry   the settings from the registry (HKCU\Software\ZEB), and a
#              settings file in its place
#   ports      port names as Windows gives them (COM12, and [Ports] reaching
#              it from "COM1:"), the hints that name them, zeb.exe on COM12
#   paced      a paced readout, measured against the line
#   screens    zeb.exe's screens and files against the Linux build's
#              (scripts/windows-screens.sh)
#   tests      the test programs that need no Qt (the platform's conformance
#              suite, on the Win32 backend too, the serial link, the commands,
#              the readout, the dialogs on the headless backend, the files),
#              run under Wine against the Linux zeb-sim
#   installer  the installer and the zip (scripts/package-windows.sh): a
#              silent install and uninstall, which must leave nothing but the
#              user's settings
#
#   scripts/test-windows.sh [SECTION...]   (every section when none is named)
#   scripts/test-windows.sh --list | --help
#
# ZEB_HOST_BUILD may name a Linux build tree with zeb-sim, zeb-cli and zeb
# (scripts/test.sh passes build/test); otherwise they are built here. Exits
# non-zero on any failure.
set -Eeuo pipefail
# A command that fails outside every check ends the run: say which.
trap 'echo "test-windows.sh: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"
. "$ZEB_ROOT/scripts/lib/windows.sh"

SECTIONS="cli registry ports paced screens tests installer"
picked=" "
for argument in "$@"; do
    case $argument in
        -h|--help) sed -n '2,/^set -E/{/^set -E/d;s/^# \{0,1\}//p}' "$0"; exit 0 ;;
        --list) echo "$SECTIONS" | tr ' ' '\n'; exit 0 ;;
        -*) echo "Unknown option: $argument (see --help)" >&2; exit 2 ;;
        *)
            case " $SECTIONS " in
                *" $argument "*) picked="$picked$argument " ;;
                *) echo "No section $argument; the sections: $SECTIONS" >&2; exit 2 ;;
            esac ;;
    esac
done
[ "$picked" != " " ] || picked=" $SECTIONS "
# chosen SECTION: the section runs this time.
chosen() { case $picked in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

# wine64 is the 64-bit loader; wine brings the commands (wine, wineboot,
# wineserver) that start it. nsis and zip make the packages, unzip opens one.
install_missing cmake ninja-build g++ qt6-base-dev libstb-dev ccache \
    g++-mingw-w64-x86-64-posix wine wine64 googletest xvfb xauth nsis zip unzip
for command in wine wineboot wineserver x86_64-w64-mingw32-g++ makensis Xvfb; do
    command -v "$command" >/dev/null || { echo "$command is missing after the install" >&2; exit 1; }
done
# Both trees compile much the same sources: the compiler cache serves the
# second and every later run.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ZEB_ROOT}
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
HOST=${ZEB_HOST_BUILD:-$ZEB_ROOT/build/windows-host}
WIN=$ZEB_ROOT/build/windows
# What each section runs: of the Linux build zeb-sim as the logger, zeb-cli
# to compare with and zeb for the screens; of the Windows build the test
# programs, or else only the programs themselves.
host_targets="" win_targets=""
for section in $picked; do
    case $section in
        cli|registry|paced) host_targets="$host_targets zeb-sim zeb-cli"; win_targets="$win_targets zeb-cli" ;;
        ports) host_targets="$host_targets zeb-sim zeb-cli"; win_targets="$win_targets zeb-cli zeb" ;;
        screens) host_targets="$host_targets zeb-sim zeb"; win_targets="$win_targets zeb" ;;
        tests) host_targets="$host_targets zeb-sim"; win_targets="$win_targets all" ;;
        installer) win_targets="$win_targets zeb zeb-cli" ;;
    esac
done
# unique WORDS: each word once, in the order of its first place.
unique() {
    local word kept=" "
    for word in $1; do
        case $kept in *" $word "*) ;; *) kept="$kept$word " ;; esac
    done
    kept=${kept# }
    echo "${kept% }"
}
host_targets=$(unique "$host_targets") win_targets=$(unique "$win_targets")
if [ -z "${ZEB_HOST_BUILD:-}" ] && [ -n "$host_targets" ]; then
    echo "== Build $host_targets for Linux =="
    build_tree "$HOST" "$host_targets" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_TESTS=OFF -DZEB_BENCH=OFF
fi
echo "== Cross-build $win_targets without Qt =="
# GoogleTest is built from Debian's sources (googletest) with the cross
# compiler; the test programs start the Linux zeb-sim.
build_tree "$WIN" "$win_targets" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_QT=OFF -DZEB_TESTS=ON \
    -DZEB_HOST_SIM="$HOST/zeb-sim" -DCMAKE_TOOLCHAIN_FILE="$ZEB_ROOT/cmake/mingw-w64-x86_64.cmake"

WORK=$(mktemp -d /tmp/zeb-windows-XXXXXX)
wine_environment "$WIN/wine-prefix"
trap stop_wine EXIT

# An X server of our own, whatever DISPLAY the caller has: Wine's windows
# need one, and none of ours may show up on a user's desktop.
start_xvfb 1280x1024 "$WORK"
echo "Xvfb on $DISPLAY"

echo "== Wine prefix $WINEPREFIX =="
# A server left over from an earlier run that was killed would hang wineboot.
wineserver -k 2>/dev/null || true
wineserver -w
start_wine_server "$WIN/wineserver.log"
wine reg delete 'HKCU\Software\ZEB' /f >/dev/null 2>&1 || true

# start_sim COMn OPTION...: zeb-sim on a fresh pseudo-terminal, mapped as the
# COM port of the prefix; SIM_DEV, SIM_LOG are set. It ends when its standard
# input (a pipe held by this script) closes.
start_sim() { sim_on_wine_port "$HOST/zeb-sim" "$@" || exit 1; }

# run_cli NAME ARG...: zeb-cli.exe with the arguments; NAME.out, NAME.err and
# NAME.code in WORK.
run_cli() { run_win "$1" "$WIN/zeb-cli.exe" "${@:2}"; }

# run_linux NAME ARG...: the Linux zeb-cli with a settings file of its own.
run_linux() {
    local name=$1
    shift
    local code=0
    ZEB_SETTINGS=${LINUX_SETTINGS:-$WORK/empty.ini} "$HOST/zeb-cli" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" || code=$?
    echo "$code" >"$WORK/$name.code"
}

# settle_log FILE waits until the simulator's log has stopped growing (two
# looks 150 ms apart alike, 3 s at most): a command that expects no answer
# ("start", "stop") may end before the simulator has logged its letter.
settle_log() {
    local last=-1 size looks=0
    while [ $looks -lt 20 ]; do
        size=$(stat -c %s "$1" 2>/dev/null || echo 0)
        [ "$size" = "$last" ] && [ "$size" != 0 ] && return 0
        last=$size
        sleep 0.15
        looks=$((looks + 1))
    done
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
    settle_log "$linuxLog"
    # shellcheck disable=SC2086
    start_sim COM5 $options
    run_cli "$id-win" --port COM5: "$@"
    same "$id-linux" "$id-win" "$what"
    settle_log "$SIM_LOG"
    if cmp -s "$linuxLog" "$SIM_LOG"; then pass "$what: the logger received the same bytes"
    else fail "$what: the logger received other bytes"; diff "$linuxLog" "$SIM_LOG" | head -n 10 >&2 || true; fi
}

: >"$WORK/empty.ini"
FAST=(--timeout 30 --tries 2)
reg_add() { wine reg add "HKCU\\Software\\ZEB\\$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null; }

# png_of_size NAME WxH WHAT PLOT-OPTION...: zeb-cli.exe plots linux.lov to a
# PNG of that size.
png_of_size() {
    local name=$1 size=$2 what=$3
    shift 3
    run_cli "$name" plot "$(winpath "$WORK/linux.lov")" "$(winpath "$WORK/$name.png")" "$@"
    local got
    got=$(od -An -tu1 -j16 -N8 "$WORK/$name.png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')
    if [ "$(cat "$WORK/$name.code")" = 0 ] && [ "$got" = "$size" ]; then
        pass "$what: a picture of $size"
    else
        fail "$what: exit $(cat "$WORK/$name.code"), size ${got:-none}"; cat "$WORK/$name.err" >&2
    fi
}

# svg_as_on_linux NAME WHAT PLOT-OPTION...: zeb-cli.exe's SVG of linux.lov is
# the Linux build's file.
svg_as_on_linux() {
    local name=$1 what=$2
    shift 2
    run_cli "$name-win" plot "$(winpath "$WORK/linux.lov")" "$(winpath "$WORK/$name-win.svg")" "$@"
    run_linux "$name-linux" plot "$WORK/linux.lov" "$WORK/$name-linux.svg" "$@"
    if [ "$(cat "$WORK/$name-win.code")" = 0 ] && cmp -s "$WORK/$name-win.svg" "$WORK/$name-linux.svg"; then
        pass "$what equals the Linux file"
    else
        fail "$what: exit $(cat "$WORK/$name-win.code")"; cat "$WORK/$name-win.err" >&2
        diff "$WORK/$name-win.svg" "$WORK/$name-linux.svg" | head -n 10 >&2 || true
    fi
}

section_cli() {
    echo "== zeb-cli.exe against zeb-sim on COM5 =="
    compare_on_sim "status" "" status
    compare_on_sim "set --yes" "" set --yes rate=1s blades=3 sensor=80A a1-mode=millivolt
    compare_on_sim "set of a bad value" "" set --yes rate=3s
    compare_on_sim "clear --yes" "" clear --yes
    compare_on_sim "start" "" start
    compare_on_sim "stop" "" stop
    compare_on_sim "silent logger" "--silent" "${FAST[@]}" status
    compare_on_sim "logger answering W" "--answer-w" "${FAST[@]}" status
    compare_on_sim "W first, then F" "--answer-w-first 1" "${FAST[@]}" status
    for fault in --bad-checksum --missing-byte --extra-byte --zero-frame --no-answer --non-data; do
        compare_on_sim "damaged status answer ($fault)" "$fault status" "${FAST[@]}" status
    done
    compare_on_sim "damaged ack of set" "--missing-byte ack" "${FAST[@]}" set --yes blades=4

    echo "== readout: the files of the Linux build, byte for byte =="
    memory="--records 700 --recordings 3 --non-data-at 100 --bad-checksum-every 37 --pause-in 250"
    for format in lov de.csv en.csv; do
        csv=()
        case $format in de.csv) csv=(--csv-format de) ;; en.csv) csv=(--csv-format en) ;; esac
        # shellcheck disable=SC2086
        start_sim COM5 $memory
        run_linux "readout-$format-linux" --port "COM5:=$SIM_DEV" "${csv[@]}" readout "$WORK/linux.$format"
        run_cli "readout-$format-win" --port COM5: "${csv[@]}" readout "$(winpath "$WORK/win.$format")"
        sed -i "s|$(winpath "$WORK/win.$format" | sed 's/\\/\\\\/g')|$WORK/linux.$format|" "$WORK/readout-$format-win.out"
        same "readout-$format-linux" "readout-$format-win" "readout to .$format with damaged answers on the way"
        same_file "$WORK/linux.$format" "$WORK/win.$format" "readout .$format equals the Linux file"
    done
    # shellcheck disable=SC2086
    start_sim COM5 --records 120 --recordings 2 --silent-after 60
    run_linux "readout-cut-linux" --port "COM5:=$SIM_DEV" "${FAST[@]}" readout "$WORK/cut-linux.lov"
    # shellcheck disable=SC2086
    start_sim COM5 --records 120 --recordings 2 --silent-after 60
    run_cli "readout-cut-win" --port COM5: "${FAST[@]}" readout "$(winpath "$WORK/cut-win.lov")"
    sed -i "s|$(winpath "$WORK/cut-win.lov" | sed 's/\\/\\\\/g')|$WORK/cut-linux.lov|" "$WORK/readout-cut-win.out"
    same "readout-cut-linux" "readout-cut-win" "readout that the logger breaks off"
    same_file "$WORK/cut-linux.lov" "$WORK/cut-win.lov" "what a broken-off readout saved equals the Linux file"

    echo "== live =="
    start_sim COM5
    run_cli live-win --port COM5: live --count 5
    lines=$(wc -l <"$WORK/live-win.out")
    if [ "$(cat "$WORK/live-win.code")" = 0 ] && [ "$lines" = 6 ] && ! grep -q '^-' "$WORK/live-win.out"; then
        pass "live --count 5: a header and five lines of values"
    else
        fail "live --count 5: exit $(cat "$WORK/live-win.code"), $lines lines"; cat "$WORK/live-win.out" "$WORK/live-win.err" >&2
    fi
    if [ "$(grep -c '^76$' "$SIM_LOG" || true)" = 5 ]; then pass "live: five requests on the line"; else fail "live: $(grep -c '^76$' "$SIM_LOG" || true) requests"; fi

    echo "== files without a logger =="
    run_linux info-linux info "$WORK/linux.lov"
    run_cli info-win info "$(winpath "$WORK/linux.lov")"
    sed -i "s|$(winpath "$WORK/linux.lov" | sed 's/\\/\\\\/g')|$WORK/linux.lov|" "$WORK/info-win.out"
    same info-linux info-win "info of a .lov file"
    run_linux convert-linux convert "$WORK/linux.lov" "$WORK/conv-linux.csv"
    run_cli convert-win convert "$(winpath "$WORK/linux.lov")" "$(winpath "$WORK/conv-win.csv")"
    same_file "$WORK/conv-linux.csv" "$WORK/conv-win.csv" "convert .lov to CSV equals the Linux file"
    echo "an older file" >"$WORK/conv-again.csv"
    run_cli convert-again convert "$(winpath "$WORK/linux.lov")" "$(winpath "$WORK/conv-again.csv")"
    if cmp -s "$WORK/conv-win.csv" "$WORK/conv-again.csv" && ! ls "$WORK" | grep -q zeb-temp; then
        pass "a save replaces an existing file whole and leaves no temporary file"
    else
        fail "replacing a file: $(ls "$WORK" | grep zeb-temp || echo "other bytes")"
    fi
    # The plot and the analysis picture are drawn without Qt: the SVG is the
    # Linux build's text, and the PNG has the size asked for.
    png_of_size plot-win 640x360 "plot to PNG" --size 640x360
    svg_as_on_linux plot-svg "plot to SVG"
    png_of_size analyse-win 1920x1080 "plot --analyse to PNG" --analyse --size 1920x1080
    svg_as_on_linux analyse-svg "plot --analyse to SVG" --analyse --cursors 10,20
}

section_registry() {
    echo "== settings from the registry (HKCU\\Software\\ZEB) =="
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
    run_cli reg-readout-win readout "$(winpath "$WORK/reg-win.csv")"
    LINUX_SETTINGS=$WORK/same-as-registry.ini run_linux reg-readout-linux --port "COM6:=$SIM_DEV" readout "$WORK/reg-linux.csv"
    if [ "$(cat "$WORK/reg-readout-win.code")" = 0 ]; then pass "no --port: the registry's COM6: reached the logger"
    else fail "registry port: exit $(cat "$WORK/reg-readout-win.code")"; cat "$WORK/reg-readout-win.err" >&2; fi
    same_file "$WORK/reg-linux.csv" "$WORK/reg-win.csv" "CSV with the registry's decimal point and channel names equals the Linux file of the same settings"
    if grep -q "Drehzahl ü" "$WORK/reg-win.csv"; then pass "the registry's Analog1 is in the CSV header"; else fail "Analog1 not in the CSV"; fi
    start_sim COM6 --silent
    run_cli reg-silent-win status
    sleep 0.1
    tries=$(grep -c '^54$' "$SIM_LOG" || true)
    if [ "$tries" = 3 ] && grep -q "Kein UniLog gefunden!" "$WORK/reg-silent-win.err"; then pass "the registry's TryOuts: 3 handshakes, then 'Kein UniLog gefunden!'"
    else fail "registry TryOuts: $tries handshakes"; cat "$WORK/reg-silent-win.err" >&2; fi
    # The options of the command line win over the registry; --settings replaces it.
    start_sim COM6 --silent
    run_cli reg-override-win --tries 1 status
    sleep 0.1
    tries=$(grep -c '^54$' "$SIM_LOG" || true)
    if [ "$tries" = 1 ]; then pass "--tries 1 overrides the registry"; else fail "--tries over the registry: $tries handshakes"; fi
    start_sim COM6 --records 300 --recordings 2
    run_cli ini-readout-win --settings "$(winpath "$WORK/same-as-registry.ini")" readout "$(winpath "$WORK/ini-win.csv")"
    same_file "$WORK/reg-linux.csv" "$WORK/ini-win.csv" "--settings FILE.ini reads as the registry does"
    wine reg delete 'HKCU\Software\ZEB' /f >/dev/null 2>&1 || true
    stop_sim
}

section_ports() {
    echo "== port names as Windows gives them =="
    # A USB adapter is often COM10 or higher: --port takes any COMn, with or
    # without its colon, and [Ports] lets the settings' "COM1:" reach it.
    for name in COM12 COM12:; do
        start_sim COM12
        run_linux "port-$name-linux" --port "$SIM_DEV" status
        start_sim COM12
        run_cli "port-$name-win" --port "$name" status
        same "port-$name-linux" "port-$name-win" "--port $name reaches the logger on COM12"
    done
    reg_add Ports COM1: COM12
    start_sim COM12
    run_cli ports-win status
    same port-COM12-linux ports-win "no --port: [Ports] COM1: = COM12 reaches COM12 from the settings' COM1:"
    wine reg delete 'HKCU\Software\ZEB' /f >/dev/null
    stop_sim
    rm -f "$WINEPREFIX/dosdevices/com12"
    run_cli port-gone-win --port COM12 --tries 1 status
    if [ "$(cat "$WORK/port-gone-win.code")" = 1 ] && grep -qF 'ComPort-Open Fehler!' "$WORK/port-gone-win.err" &&
        grep -qF 'Schnittstelle COM1: = \\.\COM12' "$WORK/port-gone-win.err"; then
        pass 'a COM12 that is not there: "ComPort-Open Fehler!" and the device \\.\COM12 named'
    else
        fail "--port COM12 without the port: exit $(cat "$WORK/port-gone-win.code")"; cat "$WORK/port-gone-win.err" >&2
    fi
    run_cli help-win --help
    run_cli badport-win --port LPT1 status
    wine "$WIN/zeb.exe" --help >"$WORK/zeb-help.crlf" 2>&1 || true
    wine "$WIN/zeb.exe" --port LPT1 >"$WORK/zeb-badport.crlf" 2>&1 || true
    for hint in help-win.out badport-win.err zeb-help.crlf zeb-badport.crlf; do
        if grep -q 'COM12' "$WORK/$hint" && ! grep -q '/dev/' "$WORK/$hint"; then
            pass "the hint names Windows' ports ($hint): $(grep -m1 'COM12' "$WORK/$hint" | tr -d '\r' | sed 's/^ *//')"
        else
            fail "$hint names no Windows port"; cat "$WORK/$hint" >&2
        fi
    done
    start_sim COM12
    zeb_code=0
    wine "$WIN/zeb.exe" --port COM12 --snapshot "$(winpath "$WORK/setup.png")" --steps 1170 --dump \
        >"$WORK/zeb-com12.crlf" 2>&1 || zeb_code=$?
    tr -d '\r' <"$WORK/zeb-com12.crlf" >"$WORK/zeb-com12.out"
    if [ "$zeb_code" = 0 ] && grep -q 'Firmware' "$WORK/zeb-com12.out" && grep -q '^54$' "$SIM_LOG"; then
        pass "zeb.exe --port COM12: the setup dialog shows the logger's status"
    else
        fail "zeb.exe --port COM12: exit $zeb_code"; cat "$WORK/zeb-com12.out" >&2
    fi
    stop_sim
    rm -f "$WINEPREFIX/dosdevices/com12"
}

section_paced() {
    echo "== paced readout (115200 baud) under Wine =="
    records=${ZEB_PACED_RECORDS:-2000}
    start_sim COM5 --paced --records "$records" --recordings 1
    t0=$(date +%s.%N)
    run_cli paced-win --port COM5: readout "$(winpath "$WORK/paced.lov")"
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
}

section_screens() {
    "$ZEB_ROOT/scripts/windows-screens.sh" "$WIN" "$HOST" || fail "the screens of zeb.exe against the Linux build (above)"
}

section_tests() {
    echo "== the test programs without Qt under Wine =="
    # Each starts zeb-sim itself for every case and opens its pseudo-terminal as
    # a serial port by its Unix path (\\?\Z:\dev\pts\N). Dialogs run on the
    # headless backend, and the conformance suite once more on the Win32 one;
    # the cases that need POSIX (termios, permissions, links, file size limits,
    # /dev/full) are left out of this build; see the tests. The programs are
    # those the build tree's tests name.
    local program
    for program in $(ctest --test-dir "$WIN" -N | sed -nE 's/^ *Test +#[0-9]+: ([A-Za-z0-9_]+)$/\1/p'); do
        run_test_program "$WIN/$program.exe"
    done
}

section_installer() {
    echo "== the installer and the zip =="
    bash "$ZEB_ROOT/scripts/package-windows.sh" "$WIN"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WIN/CMakeCache.txt")
    setup=$WIN/zeb-setup-$version.exe
    drive=$WINEPREFIX/drive_c
    installed="$drive/Program Files/ZEB"
    startlink="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/ZEB.lnk"
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEB'
    # What the prefix holds, but the temporary folders that Wine and NSIS use.
    prefix_files() { (cd "$drive" && find . -ipath '*/temp' -prune -o -print | sort); }
    prefix_files >"$WORK/files-before"
    wine reg add 'HKCU\Software\ZEB\Defaults' /v ComPort /t REG_SZ /d COM3: /f >/dev/null
    setup_code=0
    wine "$setup" /S || setup_code=$?
    if [ "$setup_code" = 0 ] && [ -f "$installed/zeb.exe" ] && [ -f "$installed/zeb-cli.exe" ] && [ -f "$installed/uninstall.exe" ] &&
        [ -f "$startlink" ]; then
        pass "zeb-setup-$version.exe /S: zeb.exe, zeb-cli.exe and the uninstaller below Program Files, the Start-menu entry ZEB"
    else
        fail "zeb-setup-$version.exe /S: exit $setup_code"; ls -la "$installed" "$(dirname "$startlink")" >&2 || true
    fi
    wine reg query "$uninstall_key" >"$WORK/uninstall-key.crlf" || true
    tr -d '\r' <"$WORK/uninstall-key.crlf" >"$WORK/uninstall-key"
    value() { sed -nE "s/^ +$1 +REG_[A-Z_]+ +//p" "$WORK/uninstall-key"; }
    size=$(value EstimatedSize)
    if [ "$(value DisplayName)" = ZEB ] && [ "$(value DisplayVersion)" = "$version" ] && [ -n "$(value Publisher)" ] &&
        [ "$(value DisplayIcon)" = 'C:\Program Files\ZEB\zeb.exe,0' ] && [ $((size)) -gt 100 ] &&
        [ "$(value UninstallString)" = '"C:\Program Files\ZEB\uninstall.exe"' ]; then
        pass "the Uninstall key: ZEB $version, $(value Publisher), its icon, $((size)) KB"
    else
        fail "the Uninstall key"; cat "$WORK/uninstall-key" >&2
    fi
    classes='HKCU\Software\Classes'
    default_of() { wine reg query "$classes\\$1" /ve 2>/dev/null | tr -d '\r' | sed -nE 's/^ +\(Default\) +REG_SZ +//p'; }
    if [ "$(default_of .lov)" = ZEB.lov ] && [ "$(default_of 'ZEB.lov\shell\open\command')" = '"C:\Program Files\ZEB\zeb.exe" "%1"' ]; then
        pass "the user's .lov files open in zeb.exe (ZEB.lov in $classes)"
    else
        fail "no .lov association: .lov is '$(default_of .lov)', opened by '$(default_of 'ZEB.lov\shell\open\command')'"
    fi
    run_installed() {
        local code=0
        wine "C:\\Program Files\\ZEB\\$1" --version >"$WORK/installed.out" 2>&1 || code=$?
        tr -d '\r' <"$WORK/installed.out"
        return "$code"
    }
    for program in zeb.exe zeb-cli.exe; do
        got=$(run_installed "$program" || true)
        if [ "$got" = "${program%.exe} $version" ]; then pass "the installed $program says: $got"
        else fail "the installed $program --version: $got"; fi
    done
    # The uninstaller copies itself away and returns at once: wait for its end.
    wine "$installed/uninstall.exe" /S || fail "uninstall.exe /S: exit $?"
    waited=0
    while { [ -e "$installed" ] || wine reg query "$uninstall_key" >/dev/null 2>&1; } && [ $waited -lt 60 ]; do
        sleep 1; waited=$((waited + 1))
    done
    prefix_files >"$WORK/files-after"
    if [ ! -e "$installed" ] && [ ! -e "$startlink" ] && ! wine reg query "$uninstall_key" >/dev/null 2>&1 &&
        ! wine reg query "$classes\.lov" >/dev/null 2>&1 && ! wine reg query "$classes\ZEB.lov" >/dev/null 2>&1 &&
        cmp -s "$WORK/files-before" "$WORK/files-after"; then
        pass "uninstall.exe /S leaves no file, link, Uninstall key or .lov association behind"
    else
        fail "uninstall.exe /S left something behind"
        diff "$WORK/files-before" "$WORK/files-after" >&2 || true
        wine reg query "$uninstall_key" >&2 || true
        wine reg query "$classes\.lov" /s >&2 || true
    fi
    if wine reg query 'HKCU\Software\ZEB\Defaults' /v ComPort 2>/dev/null | tr -d '\r' | grep -q 'COM3:$'; then
        pass "the user's settings (HKCU\\Software\\ZEB) stay"
    else
        fail "the uninstaller took the user's settings"
    fi
    wine reg delete 'HKCU\Software\ZEB' /f >/dev/null
    zipfile=$WIN/zeb-$version-windows-x86_64.zip
    rm -rf "$WORK/unzipped"
    unzip -q "$zipfile" -d "$WORK/unzipped"
    listing=$(cd "$WORK/unzipped" && find . -type f | sort | tr '\n' ' ')
    expected="./zeb-$version/LICENSE-fonts.txt ./zeb-$version/README.txt ./zeb-$version/zeb-cli.exe ./zeb-$version/zeb.exe "
    got=$(wine "$WORK/unzipped/zeb-$version/zeb-cli.exe" --version 2>&1 | tr -d '\r' || true)
    if [ "$listing" = "$expected" ] && [ "$got" = "zeb-cli $version" ]; then
        pass "$(basename "$zipfile"): zeb.exe, zeb-cli.exe, README.txt, LICENSE-fonts.txt; its zeb-cli.exe runs"
    else
        fail "$(basename "$zipfile"): $listing; zeb-cli.exe --version: $got"
    fi
}

for section in $SECTIONS; do
    if chosen "$section"; then "section_$section"; fi
done
if [ "$picked" = " $SECTIONS " ]; then
    end_of_checks "All Windows checks passed under Wine."
else
    names=${picked# }
    names=${names% }
    end_of_checks "The Windows checks of ${names// /, } passed under Wine."
fi
