# Shared by run.sh and test.sh: installing what a fresh Debian machine lacks,
# and configuring and building one build tree.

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
    # One unreachable extra source should not stop the install from Debian's own.
    "${sudo[@]}" apt-get update || echo "apt-get update reported errors; installing anyway" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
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
