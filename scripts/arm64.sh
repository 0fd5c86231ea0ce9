# Shared by package.sh and test-arm64.sh: what building ZEB for arm64 and
# running it here needs. Sourced after lib.sh.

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

# The arm64 libraries are installed beside the host's (multiarch), so the
# cross compiler links against Debian's own arm64 Qt.
enable_arm64_packages() {
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "Adding arm64 as a second package architecture"
        as_root dpkg --add-architecture arm64
        as_root apt-get update || echo "apt-get update reported errors; going on" >&2
    fi
}

# Programs built for arm64 run here under qemu-user: the kernel hands them to
# the emulator by binfmt_misc. The entry has the flag F, so the emulator is
# found inside a chroot too.
enable_arm64_emulation() {
    install_missing qemu-user-static binfmt-support
    local misc=/proc/sys/fs/binfmt_misc
    if [ ! -e "$misc/register" ]; then
        as_root mount -t binfmt_misc binfmt_misc "$misc" || {
            echo "binfmt_misc cannot be mounted here, so arm64 programs cannot run" >&2
            exit 1
        }
    fi
    if [ ! -e "$misc/qemu-aarch64" ]; then
        as_root update-binfmts --enable qemu-aarch64 || as_root update-binfmts --import qemu-aarch64 || true
    fi
    if ! grep -q '^enabled' "$misc/qemu-aarch64" 2>/dev/null; then
        echo "qemu-aarch64 is not registered with binfmt_misc" >&2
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
