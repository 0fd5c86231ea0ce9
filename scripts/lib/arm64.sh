# shellcheck shell=bash
# Sourced by package.sh and test-arm64.sh, after common.sh: what building
# ZEB for another architecture (arm64, armhf) and running its programs here
# needs.

# gnu_triplet ARCH: the GNU name of a Debian architecture (aarch64-linux-gnu).
# Its warning that the host's compiler is not of ARCH is beside the point.
gnu_triplet() {
    local triplet
    if ! triplet=$(dpkg-architecture -a "$1" -q DEB_HOST_GNU_TYPE 2>/dev/null) || [ -z "$triplet" ]; then
        echo "dpkg-architecture gives no GNU name for the architecture $1" >&2
        return 1
    fi
    echo "$triplet"
}

# enable_foreign_packages ARCH: the libraries of ARCH are installed beside the
# host's (multiarch), so the cross compiler links against Debian's own Qt of
# that architecture.
enable_foreign_packages() {
    local arch=$1
    [ "$arch" = "$(dpkg --print-architecture)" ] && return 0
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        echo "Adding $arch as a further package architecture"
        as_root dpkg --add-architecture "$arch"
        as_root apt-get update || echo "apt-get update reported errors; going on" >&2
    fi
}

# enable_emulation ARCH: programs built for ARCH run here under qemu-user: the
# kernel hands them to the emulator by binfmt_misc. The entry has the flag F,
# so the emulator is found inside a chroot too.
enable_emulation() {
    local qemu
    case "$1" in
        arm64) qemu=qemu-aarch64 ;;
        armhf) qemu=qemu-arm ;;
        *) echo "No emulator known for $1" >&2; exit 1 ;;
    esac
    install_missing qemu-user-static binfmt-support
    local misc=/proc/sys/fs/binfmt_misc
    if [ ! -e "$misc/register" ]; then
        as_root mount -t binfmt_misc binfmt_misc "$misc" || {
            echo "binfmt_misc cannot be mounted here, so $1 programs cannot run" >&2
            exit 1
        }
    fi
    if [ ! -e "$misc/$qemu" ]; then
        as_root update-binfmts --enable "$qemu" || as_root update-binfmts --import "$qemu" || true
    fi
    if ! grep -q '^enabled' "$misc/$qemu" 2>/dev/null; then
        echo "$qemu is not registered with binfmt_misc" >&2
        exit 1
    fi
}

# Paths below the source tree count relative to it, so that a second clone
# finds its compilations in the cache too.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ZEB_ROOT}

# ccache speeds up the second of two trees that compile the same sources.
compiler_launcher() {
    if command -v ccache >/dev/null 2>&1; then
        echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
}

# debian_release: the tag of this system's Debian release in package names
# (deb12 for bookworm, deb13 for trixie).
debian_release() {
    local id
    id=$(. /etc/os-release && echo "${VERSION_ID:-}")
    id=${id%%.*}
    [ -n "$id" ] || { echo "No VERSION_ID in /etc/os-release: not a Debian release" >&2; exit 1; }
    echo "deb$id"
}
