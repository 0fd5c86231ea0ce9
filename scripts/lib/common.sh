# shellcheck shell=bash
# Sourced by the scripts, not run: installing what a fresh Debian machine
# lacks, configuring and building one build tree, the leak rules of the
# sanitizers, an X server of our own, and running a command as root.

# install_missing PACKAGE... installs the Debian packages that are not there
# yet. As root it runs apt-get itself; otherwise it asks sudo when there is a
# terminal to type the password into, and else says what to run.
install_missing() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "Not a Debian system: make sure these (or their equivalents) are installed: $*" >&2
        return 0
    fi
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Install them as root:  apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
    # After boot an automatic update often holds the package manager's lock
    # for minutes: each step waits for it, saying so, for up to five minutes.
    # apt-get speaks English here, so that its lock message can be told apart.
    apt_get_when_free() {
        local err waited=0 status
        err=$(mktemp)
        while :; do
            status=0
            "${sudo[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$err" || status=$?
            if [ $status -eq 0 ] || ! grep -q -e 'Could not get lock' -e 'Unable to acquire the dpkg frontend lock' \
                    -e 'Unable to lock' "$err" || [ $waited -ge 300 ]; then
                cat "$err" >&2
                rm -f "$err"
                return $status
            fi
            if [ $waited -eq 0 ]; then
                echo "Waiting for the package manager: another program holds its lock ($(grep -m 1 -o 'held by process.*' "$err" || echo 'an automatic update?')); up to 5 minutes" >&2
            fi
            sleep 5
            waited=$((waited + 5))
        done
    }
    # One unreachable extra source should not stop the install from Debian's own.
    apt_get_when_free update || echo "apt-get update reported errors; installing anyway" >&2
    apt_get_when_free install -y --no-install-recommends "${missing[@]}"
}

# LeakSanitizer's rules (lsan.supp) for the sanitizer tree and the fuzzers.
# They name Qt's functions, so they need whole stacks: Qt has no frame
# pointers, and the fast unwinder stops at its first frame.
leak_rules="suppressions=$ZEB_ROOT/scripts/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"

# start_xvfb SIZE DIR starts an X server of our own (SIZE as 1280x1024) and
# points DISPLAY at it; XVFB_PID is its process, DIR/xvfb.log its output.
# Xvfb picks a free display itself: a display is taken also when only its
# socket is, as in a chroot beside another X server, where no lock file of it
# can be seen.
start_xvfb() {
    local size=$1 dir=$2 waited=0
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    while [ ! -s "$dir/display" ]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || [ $waited -ge 100 ]; then
            echo "Xvfb did not start:" >&2
            cat "$dir/xvfb.log" >&2
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=:$(head -n 1 "$dir/display")
    unset WAYLAND_DISPLAY
}

# build_tree DIR TARGET-OR-EMPTY CMAKE-OPTION... configures DIR from the
# source tree and builds it with Ninja (all targets when TARGET is empty).
build_tree() {
    local dir=$1 target=$2
    shift 2
    cmake -S "$ZEB_ROOT" -B "$dir" -G Ninja "$@"
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    if [ -n "$target" ]; then
        ninja -C "$dir" -j "$jobs" $target
    else
        ninja -C "$dir" -j "$jobs"
    fi
}

# as_root COMMAND... runs a command as root, through sudo when there is a
# terminal to type the password into.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
        sudo "$@"
    else
        echo "This needs root: $*" >&2
        exit 1
    fi
}

# unmount_root lets go of what a script mounted into the Debian root named by
# $root (/proc and /dev), lazily when a process still holds it.
unmount_root() {
    local m
    for m in dev proc; do
        if mountpoint -q "$root/$m" 2>/dev/null; then
            as_root umount -R "$root/$m" || as_root umount -R -l "$root/$m"
        fi
    done
}

# fresh_root BASE makes $root a new copy of the Debian root kept in the
# tarball BASE, with the host's name servers, /proc, and the host's /dev with
# its /dev/pts: zeb-sim opens pseudo-terminals.
fresh_root() {
    unmount_root
    as_root rm -rf --one-file-system "$root"
    mkdir -p "$root"
    as_root tar -C "$root" -xf "$1"
    as_root cp /etc/resolv.conf "$root/etc/resolv.conf"
    as_root mount -t proc proc "$root/proc"
    as_root mount --rbind /dev "$root/dev"
}
