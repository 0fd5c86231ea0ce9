#!/usr/bin/env bash
# Every screen of zeb.exe under Wine against the Linux build: the same steps
# given to both (zeb --snapshot --steps ... --dump), with zeb-sim on a
# pseudo-terminal as the logger (COM5 of the Wine prefix), must list the same
# controls with the same texts, checks, selections and positions. The
# pictures are kept under WINDOWS-BUILD/screens/ for a person to look at.
# Then a readout saved as .lov and as CSV through the scripted save, byte for
# byte the Linux build's files (the save time aside), and a paced readout of
# 2000 records measured against the line's limit.
#
#   scripts/windows-screens.sh WINDOWS-BUILD LINUX-BUILD
#
# WINDOWS-BUILD has zeb.exe, LINUX-BUILD has zeb and zeb-sim. WINEPREFIX
# defaults to WINDOWS-BUILD/wine-prefix; without DISPLAY an Xvfb of its own
# is started (Wine's windows need an X server, even unseen). Exits non-zero
# when a check fails; each failure shows its own error.
set -uo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"
. "$ZEB_ROOT/scripts/lib/windows.sh"
WIN=$(cd "${1:?usage: $0 WINDOWS-BUILD LINUX-BUILD}" && pwd)
LINUX=$(cd "${2:?usage: $0 WINDOWS-BUILD LINUX-BUILD}" && pwd)
install_missing xvfb wine wine64
# The Linux tree may have been made for zeb-sim alone: the GUI is its target too.
if [ ! -x "$LINUX/zeb" ] || [ ! -x "$LINUX/zeb-sim" ]; then
    ninja -C "$LINUX" zeb zeb-sim || { echo "cannot build zeb and zeb-sim in $LINUX" >&2; exit 2; }
fi
[ -f "$WIN/zeb.exe" ] || { echo "missing: $WIN/zeb.exe" >&2; exit 2; }
wine_environment "${WINEPREFIX:-$WIN/wine-prefix}"
SHOTS=$WIN/screens
mkdir -p "$SHOTS"
WORK=$(mktemp -d /tmp/zeb-screens-XXXXXX)
began=$(date +%s)
# The server's programs live on our X server: they go with it.
trap stop_wine EXIT

[ -n "${DISPLAY:-}" ] || start_xvfb 1024x768 "$WORK"
start_wine_server "$WORK/wineserver.log"

# start_sim OPTION...: zeb-sim on a fresh pseudo-terminal, mapped as COM5 of
# the prefix; SIM_DEV is its device. It ends when its standard input (a pipe
# held here) closes.
start_sim() { sim_on_wine_port "$LINUX/zeb-sim" COM5 "$@"; }

# Both builds read the same settings: the logger on COM5:.
printf '[Defaults]\nComPort=COM5:\n' >"$WORK/settings.ini"

# run_linux NAME ARG...: the Linux zeb's scripted run; NAME.linux.{out,err,code}.
# Qt's own notes on its standard error are not ZEB's: they are left out.
run_linux() {
    local name=$1 code=0
    shift
    ZEB_SETTINGS=$WORK/settings.ini QT_QPA_PLATFORM=offscreen \
        "$LINUX/zeb" --port "COM5:=${SIM_DEV:-/dev/null}" "$@" >"$WORK/$name.linux.out" 2>"$WORK/$name.linux.qt-err" || code=$?
    grep -v '^QStandardPaths: ' "$WORK/$name.linux.qt-err" >"$WORK/$name.linux.err" || true
    echo "$code" >"$WORK/$name.linux.code"
}

# run_zeb NAME ARG...: zeb.exe's scripted run with the same settings;
# NAME.win.{out,err,code}.
run_zeb() { ZEB_SETTINGS=$(winpath "$WORK/settings.ini") run_win "$1.win" "$WIN/zeb.exe" "${@:2}"; }

# The run of each build went through; else its error is shown.
both_ran() {
    local name=$1 what=$2 side ok=0
    for side in linux win; do
        if [ "$(cat "$WORK/$name.$side.code")" != 0 ]; then
            fail "$what: the $side build ended with $(cat "$WORK/$name.$side.code")"
            head -n 10 "$WORK/$name.$side.err" >&2
            ok=1
        fi
    done
    return $ok
}

# screen NAME "SIM OPTIONS|-" STEPS [FILE ...]: the same steps in both
# builds, each with a fresh simulator when it needs one; dump, standard
# error and exit code must agree. Each FILE answers a file dialog: a full
# path is the same file for both, a bare name one of each build's own
# (WORK/linux/NAME, WORK/win/NAME).
mkdir -p "$WORK/linux" "$WORK/win"
screen() {
    local name=$1 sim=$2 steps=$3
    shift 3
    local files_linux=() files_win=() f
    for f in "$@"; do
        case $f in
        /*) files_linux+=(--file "$f"); files_win+=(--file "$(winpath "$f")") ;;
        *) files_linux+=(--file "$WORK/linux/$f"); files_win+=(--file "$(winpath "$WORK/win/$f")") ;;
        esac
    done
    SIM_DEV=
    # shellcheck disable=SC2086
    if [ "$sim" != - ]; then start_sim $sim || { fail "$name: no simulator"; return; }; fi
    run_linux "$name" --snapshot "$SHOTS/$name-linux.png" --steps "$steps" "${files_linux[@]}" --dump
    # shellcheck disable=SC2086
    if [ "$sim" != - ]; then start_sim $sim || { fail "$name: no simulator"; return; }; fi
    run_zeb "$name" --snapshot "$(winpath "$SHOTS/$name.png")" --steps "$steps" "${files_win[@]}" --dump
    stop_sim
    both_ran "$name" "$name (steps $steps)" || return
    # The dump is the standard output.
    same "$name.linux" "$name.win" "$name (steps $steps)" "$(wc -l <"$WORK/$name.win.out") lines alike, picture $SHOTS/$name.png"
}

echo "== the screens of zeb.exe against the Linux build =="
MEMORY="--records 2400 --recordings 3"
screen main - ""
screen about - "1120"
screen options - "1140"
screen setup "" "1170"
screen live "" "1180 2501"
# Live after three polls: the logger's values follow the polls, not the
# clock, so both builds see the same ones.
screen live-polls "--live-by-poll" "1180 2501 ticks:3"
screen readout "$MEMORY" "1210 4016"

echo "== a readout saved as .lov and CSV: the Linux build's files =="
for format in lov csv; do
    screen "save-$format" "$MEMORY" "1210 4016 1 1110" "read.$format"
    if [ ! -s "$WORK/linux/read.$format" ] || [ ! -s "$WORK/win/read.$format" ]; then
        fail "save as .$format: $( [ -s "$WORK/win/read.$format" ] || echo "zeb.exe wrote no file" ) $( [ -s "$WORK/linux/read.$format" ] || echo "the Linux build wrote no file" )"
    else
        same_file "$WORK/linux/read.$format" "$WORK/win/read.$format" \
            "the .$format file of zeb.exe equals the Linux build's, byte for byte ($(stat -c %s "$WORK/win/read.$format") bytes)"
    fi
done

echo "== the views of the recordings read out, opened from that .lov =="
LOV=$WORK/linux/read.lov
if [ -s "$LOV" ]; then
    screen minmax - "1100 1220" "$LOV"
    screen details - "1100 1230" "$LOV"
    screen graph - "1100 1240" "$LOV"
    screen graph-zoom - "1100 1240 5505=1 5504=3" "$LOV"
    screen display-options - "1100 1240 5501" "$LOV"
    screen colour-picker - "1100 1240 5501 6020" "$LOV"
    screen menu-display-options - "1100 1150" "$LOV"
else
    fail "the views: no .lov file from the readout to open"
fi

echo "== paced readout (115200 baud) in zeb.exe =="
# The line allows 115200 / 250 = 460.8 records/s. The simulator times the
# readout on the line, from 'r' to the last byte of the last record, which
# leaves out starting the program; beside it the whole run with the start,
# and the Linux build on this machine now, for what the machine allows.
records=${ZEB_PACED_RECORDS:-2000}
# paced_run SIDE: one paced readout of the build; PACED becomes
# "SECONDS-ON-THE-LINE SECONDS-WAITING SECONDS-WHOLE-RUN".
paced_run() {
    local side=$1 t0 t1
    PACED=
    start_sim --paced --timing --records "$records" --recordings 1 || { fail "paced readout: no simulator"; return 1; }
    t0=$(date +%s.%N)
    if [ "$side" = win ]; then
        run_zeb paced --snapshot "$(winpath "$WORK/paced.png")" --steps "1210 4016"
    else
        run_linux paced --snapshot "$WORK/paced-linux.png" --steps "1210 4016"
    fi
    t1=$(date +%s.%N)
    stop_sim
    if [ "$(cat "$WORK/paced.$side.code")" != 0 ]; then
        fail "paced readout: the $side build ended with $(cat "$WORK/paced.$side.code")"
        cat "$WORK/paced.$side.err" >&2
        return 1
    fi
    PACED=$(sed -nE "s/^zeb-sim: readout: $records records in ([0-9.]+) s on the line, ([0-9.]+) s .*/\\1 \\2/p" \
        "$WORK/sim-$SIM_COUNT.err")
    if [ -z "$PACED" ]; then
        fail "paced readout: the simulator timed no readout of $records records in the $side build"
        return 1
    fi
    PACED="$PACED $(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
}
# The best of a few runs of each build: what the program can do, with less
# of what the machine's other work takes from it by chance.
runs=${ZEB_PACED_RUNS:-3}
# best_paced SIDE: BEST becomes the run with the shortest time on the line,
# ALL the ratios of every run.
best_paced() {
    local side=$1 i
    BEST= ALL=
    for i in $(seq "$runs"); do
        paced_run "$side" || return 1
        ALL="$ALL $(awk -v n="$records" -v p="$PACED" 'BEGIN { split(p, a, " "); printf "%.3f", n / a[1] / 460.8 }')"
        if [ -z "$BEST" ] || awk -v p="$PACED" -v b="$BEST" 'BEGIN { split(p, x, " "); split(b, y, " "); exit !(x[1] < y[1]) }'; then
            BEST=$PACED
        fi
    done
}
if best_paced win; then
    win_paced=$BEST win_all=$ALL
    best_paced linux
    awk -v n="$records" -v w="$win_paced" -v l="$BEST" -v runs="$runs" -v wa="$win_all" -v la="$ALL" 'BEGIN {
        split(w, a, " "); split(l, b, " ")
        printf "paced readout in zeb.exe, best of %d: %d records in %.3f s on the line = %.1f records/s, ratio %.3f of the line limit 460.8/s\n", runs, n, a[1], n / a[1], n / a[1] / 460.8
        printf "  of it %.3f s waiting for requests; the whole run with the start %.2f s, ratio %.3f; every run:%s\n", a[2], a[3], n / a[3] / 460.8, wa
        if (b[1] > 0) printf "  the Linux build on this machine now: %.3f s on the line, ratio %.3f (%.3f s waiting); every run:%s\n", b[1], n / b[1] / 460.8, b[2], la }'
fi

# ---------------------------------------------------------------------------
# zeb.exe as a window program rather than a scripted run: a fractional scale
# sizes the device screen, a second start hands over to the running one and
# ends, and a start without an X server says so in German and ends with 2.
echo "== zeb.exe as a window: scale 1.5, started twice, and without a display =="
install_missing xdotool
instance_ini=$WORK/instance.ini
printf '[Defaults]\nComPort=COM5:\n' >"$instance_ini"
# How long a start takes that ends at once: the second start must end well
# within it and the five seconds it would look for the first one's window.
t0=$(date +%s.%N)
wine "$WIN/zeb.exe" --version >/dev/null 2>&1
plain=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
ZEB_SETTINGS=$(winpath "$instance_ini") wine "$WIN/zeb.exe" --scale 1.5 >"$WORK/first.out" 2>&1 &
first=$!
window=$(timeout 60 xdotool search --sync --all --pid "$first" --name '^ZEB$' 2>/dev/null | head -n 1)
if [ -z "$window" ]; then
    fail "a start of zeb.exe showed no window within 60 s"
    cat "$WORK/first.out" >&2
else
    # The window's X window is its client area: the device screen, 240 x 320
    # logical pixels at 1.5 device pixels each.
    size=$(xdotool getwindowgeometry "$window" | sed -nE 's/^ *Geometry: ([0-9]+x[0-9]+)$/\1/p')
    if [ "$size" = 360x480 ]; then
        pass "zeb.exe --scale 1.5 shows the device screen at 360x480"
    else
        fail "zeb.exe --scale 1.5 shows the device screen at ${size:-no size}, not 360x480"
    fi
    code=0
    t0=$(date +%s.%N)
    ZEB_SETTINGS=$(winpath "$instance_ini") timeout 60 wine "$WIN/zeb.exe" >"$WORK/second.out" 2>&1 || code=$?
    took=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
    if [ "$code" != 0 ] || [ -s "$WORK/second.out" ]; then
        fail "second start of zeb.exe: exit $code, said: $(head -c 300 "$WORK/second.out")"
    elif ! kill -0 "$first" 2>/dev/null || ! xdotool getwindowname "$window" >/dev/null 2>&1; then
        fail "second start of zeb.exe: the first one has ended"
    elif awk -v t="$took" -v p="$plain" 'BEGIN { exit !(t > p + 3) }'; then
        fail "second start of zeb.exe took $took s (a start that ends at once: $plain s): it did not find the first one's window"
    else
        pass "a second start of zeb.exe hands over to the first and ends in $took s"
    fi
    # A second start with a file: the first opens it as "Öffnen" would, and
    # shows "Öffnen"'s box for one it cannot read.
    printf 'kein LogView' >"$WORK/kaputt.lov"
    code=0
    ZEB_SETTINGS=$(winpath "$instance_ini") timeout 60 wine "$WIN/zeb.exe" "$(winpath "$WORK/kaputt.lov")" >/dev/null 2>&1 || code=$?
    box=$(timeout 30 xdotool search --sync --all --pid "$first" --name '^Fehler$' 2>/dev/null | head -n 1)
    if [ "$code" = 0 ] && [ -n "$box" ]; then
        pass "a second start of zeb.exe with a file hands it to the first, which opens it (its box for a damaged one)"
        xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
    else
        fail "a second start of zeb.exe with a file: exit $code, the first showed ${box:+its box}${box:-no box}"
    fi
fi
kill "$first" 2>/dev/null
wait "$first" 2>/dev/null
code=0
env -u DISPLAY timeout 60 wine "$WIN/zeb.exe" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err.crlf" || code=$?
tr -d '\r' <"$WORK/nodisplay.err.crlf" >"$WORK/nodisplay.err"
if [ "$code" = 2 ] && grep -q '^zeb: kein Bildschirm erreichbar: ' "$WORK/nodisplay.err"; then
    pass "zeb.exe without a display: $(grep '^zeb: ' "$WORK/nodisplay.err"), exit 2"
else
    fail "zeb.exe without a display: exit $code, said: $(head -c 300 "$WORK/nodisplay.err")"
fi

end_of_checks "Every screen of zeb.exe equals the Linux build's."
