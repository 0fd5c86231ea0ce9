# shellcheck shell=bash
# Sourced by test-windows.sh and windows-screens.sh, after common.sh: what the
# checks of the Windows build under Wine share. A check counts its failures
# and goes on, so one run shows all of them; the programs' output lands in
# WORK (a folder of the script's own) with the line ends Linux has; zeb-sim
# serves a COM port of the Wine prefix.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# end_of_checks WHAT-PASSED: the time since $began (the script's start, in
# seconds), then the exit status: 1 with the count of failures, else 0 with
# the text.
# shellcheck disable=SC2154
end_of_checks() {
    echo "== took $(($(date +%s) - began)) s =="
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1"
}

# wine_environment PREFIX: Wine's settings for a check, with the prefix
# PREFIX. winemenubuilder would copy an installer's Start-menu entry into the
# desktop's menu of whoever runs this; Wine decodes its command lines by the
# locale, and umlauts need a UTF-8 one.
wine_environment() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
    export LC_ALL=C.UTF-8
}

# start_wine_server SERVER-LOG: the prefix made when it is not there yet (a
# failure shows all Wine said; its first start says much that is no error),
# then one wine server for the whole run, so each program starts in a
# second. A server already running, as test-windows.sh keeps one for
# windows-screens.sh, serves. The server holds the simulators' terminals and
# dumps every object it has each time one ends: that goes to SERVER-LOG.
start_wine_server() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        if ! wineboot -i >"$WORK/wineboot.log" 2>&1; then
            cat "$WORK/wineboot.log" >&2
            echo "wineboot failed" >&2
            exit 1
        fi
        wineserver -w
    fi
    wineserver -p 2>"$1" || true
}

# stop_wine: the simulator, then, where the X server is the script's own,
# the wine server with every program on it and the X server; WORK goes.
XVFB_PID=
stop_wine() {
    stop_sim
    if [ -n "$XVFB_PID" ]; then
        # No server may be running any more: then there is nothing to say.
        wineserver -k >/dev/null 2>&1 || true
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}

# The Windows name of a file here (Wine's drive Z: is the root).
winpath() { echo "Z:${1//\//\\}"; }

# run_win NAME PROGRAM.exe ARG...: the program under Wine, for five minutes
# at most; WORK/NAME.out, NAME.err and NAME.code. A variable set before the
# call (ZEB_SETTINGS=... run_win ...) reaches the program.
run_win() {
    local name=$1 program=$2 code=0
    shift 2
    timeout 300 wine "$program" "$@" >"$WORK/$name.out.crlf" 2>"$WORK/$name.err.crlf" || code=$?
    tr -d '\r' <"$WORK/$name.out.crlf" >"$WORK/$name.out"
    tr -d '\r' <"$WORK/$name.err.crlf" >"$WORK/$name.err"
    echo "$code" >"$WORK/$name.code"
}

# same NAME-A NAME-B WHAT [NOTE]: the two runs' exit codes, standard outputs
# and errors agree; the first difference fails, shown as a diff (< A, > B).
same() {
    local a=$1 b=$2 what=$3 note=${4:-} part
    for part in code out err; do
        if ! cmp -s "$WORK/$a.$part" "$WORK/$b.$part"; then
            fail "$what: $part differs (< $a, > $b)"
            diff "$WORK/$a.$part" "$WORK/$b.$part" | head -n 20 >&2 || true
            return 0
        fi
    done
    pass "$what (exit $(cat "$WORK/$a.code"))${note:+: $note}"
}

# The save time is the one part of a .lov file that two saves do not share.
masked() { sed -E 's/[0-9]{2}\.[0-9]{2}\.[0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}/<save time>/g' "$1"; }

# same_file FILE-A FILE-B WHAT: the files agree byte for byte, the save time
# aside.
same_file() {
    if cmp -s <(masked "$1") <(masked "$2"); then
        pass "$3"
    else
        fail "$3: the files differ: $(cmp <(masked "$1") <(masked "$2") 2>&1 | head -n 1)"
    fi
}

# run_test_program PROGRAM.exe: a GoogleTest program under Wine, for ten
# minutes at most. It passes when it ends with 0 and GoogleTest's closing
# summary and names no failed test; else what failed is shown, or how the
# output ended.
run_test_program() {
    local program=$1 name log code=0 passed skipped
    name=$(basename "$program")
    log=$WORK/${name%.exe}.log
    timeout 600 wine "$program" >"$log.crlf" 2>&1 || code=$?
    tr -d '\r' <"$log.crlf" >"$log"
    passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log")
    skipped=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' "$log")
    if [ "$code" = 0 ] && [ -n "$passed" ] && ! grep -q '^\[  FAILED  \]' "$log"; then
        pass "$name: $passed passed, ${skipped:-0} skipped"
        return
    fi
    if [ -z "$passed" ]; then
        fail "$name: exit $code, without GoogleTest's closing summary"
    else
        fail "$name: exit $code"
    fi
    grep -E '^\[  FAILED  \]|: Failure$|^Expected|^  (Actual|Which is)' "$log" | head -n 40 >&2 || tail -n 20 "$log" >&2
}

# The Windows checks keep one zeb-sim at a time running on a COM port of the
# Wine prefix (WINEPREFIX); its fifo, output and log go to WORK.
SIM_PID=
SIM_IN=
SIM_COUNT=0

stop_sim() {
    if [ -n "$SIM_IN" ]; then exec {SIM_IN}>&-; SIM_IN=; fi
    if [ -n "$SIM_PID" ]; then
        kill "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
        SIM_PID=
    fi
}

# sim_on_wine_port ZEB_SIM PORT ARGS... starts ZEB_SIM ARGS... with its
# pseudo-terminal as PORT (COM5, say) of the prefix and sets SIM_DEV and
# SIM_LOG; it ends when its standard input closes (stop_sim). Returns 1,
# with the simulator's own error, when it printed no device.
sim_on_wine_port() {
    local sim=$1 port=$2
    shift 2
    stop_sim
    SIM_COUNT=$((SIM_COUNT + 1))
    SIM_LOG=$WORK/sim-$SIM_COUNT.log
    local in=$WORK/sim-$SIM_COUNT.in out=$WORK/sim-$SIM_COUNT.out err=$WORK/sim-$SIM_COUNT.err
    mkfifo "$in"
    "$sim" --log "$SIM_LOG" "$@" <"$in" >"$out" 2>"$err" &
    SIM_PID=$!
    exec {SIM_IN}>"$in"
    local waited=0
    while [ ! -s "$out" ] && [ $waited -lt 100 ]; do sleep 0.05; waited=$((waited + 1)); done
    SIM_DEV=$(head -n 1 "$out")
    if [ -z "$SIM_DEV" ]; then
        echo "zeb-sim $* printed no device:" >&2
        cat "$err" >&2
        return 1
    fi
    ln -sfn "$SIM_DEV" "$WINEPREFIX/dosdevices/${port,,}"
}
