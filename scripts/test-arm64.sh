#!/usr/bin/env bash
# Proves the arm64 build (Raspberry Pi OS 64-bit), or with --arch armhf the
# 32-bit one, on this machine under emulation: cross-builds ZEB with its
# tests in build/<arch>/ and runs the whole test suite there under qemu-user;
# then builds the amd64 package and the one of the architecture
# (scripts/package.sh), installs the latter with its dependencies into a
# fresh Debian root of that architecture and renders pictures with the zeb
# of that root, which must equal those of the amd64 package's zeb. Installs
# what is missing; exits non-zero on any failure. The bootstrapped Debian is
# kept as a tarball in ZEB_CACHE (default build/cache) for the next run.
# --package-only leaves the test suite out and proves only the package.
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"
. "$ZEB_ROOT/scripts/lib/arm64.sh"

arch=arm64
package_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --arch)
            case "${2:-}" in
                arm64|armhf) arch=$2 ;;
                *) echo "--arch takes arm64 or armhf" >&2; exit 2 ;;
            esac
            shift 2 ;;
        --package-only) package_only=1; shift ;;
        -h|--help) sed -n '2,12s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "Unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
# dpkg-architecture names the cross toolchain; a minimal Debian lacks it.
install_missing dpkg-dev
triplet=$(gnu_triplet "$arch")
toolchain=$ZEB_ROOT/cmake/$triplet.cmake
[ -f "$toolchain" ] || { echo "No toolchain file $toolchain" >&2; exit 1; }
cache=${ZEB_CACHE:-$ZEB_ROOT/build/cache}
mkdir -p "$cache"

enable_foreign_packages "$arch"
install_missing cmake ninja-build g++ qt6-base-dev libstb-dev dpkg-dev debootstrap imagemagick file \
    "crossbuild-essential-$arch" "qt6-base-dev:$arch"
# The suite also checks Qt's own German texts and the installed desktop and
# AppStream files, with the host's validators.
[ "$package_only" -eq 1 ] || install_missing "libgtest-dev:$arch" "libgmock-dev:$arch" \
    qt6-translations-l10n desktop-file-utils appstream shared-mime-info libxml2-utils
enable_emulation "$arch"

# The test suite, every program of it a program of ARCH run by qemu-user:
# the tests start zeb, zeb-cli and zeb-sim of the same tree the same way.
if [ "$package_only" -eq 0 ]; then
    tree=$ZEB_ROOT/build/$arch
    # Configured afresh, so a changed toolchain file counts (ninja still
    # builds only what changed).
    rm -f "$tree/CMakeCache.txt"
    # shellcheck disable=SC2046
    build_tree "$tree" "" -DCMAKE_TOOLCHAIN_FILE="$toolchain" $(compiler_launcher) \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_TESTS=ON -DZEB_BENCH=OFF
    started=$(date +%s)
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$tree" --output-on-failure
    suite_seconds=$(( $(date +%s) - started ))
    echo "The $arch test suite took ${suite_seconds} s under emulation."
fi

"$ZEB_ROOT/scripts/package.sh" --arch amd64 --arch "$arch"
release=$(debian_release)
version=$(cd "$ZEB_ROOT" && dpkg-parsechangelog -S Version)~$release
deb=$ZEB_ROOT/build/packages/zeb_${version}_${arch}.deb
amd64_deb=$ZEB_ROOT/build/packages/zeb_${version}_amd64.deb

# A Debian of ARCH and of the host's release from the mirror apt uses. The
# bootstrapped base is kept as a tarball; each run installs the package into
# a fresh copy of it, so its dependencies are fetched and set up every time.
# A freshly bootstrapped Debian has only sources.list, a newer one only
# deb822 .sources files.
apt_mirrors() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)\/\{0,1\}$/\1/p' "$file"
    done
    [ -f /etc/apt/sources.list ] && sed -n 's/^deb[[:space:]]\+\(http[^[:space:]]*\/debian\)\/\{0,1\}[[:space:]].*/\1/p' /etc/apt/sources.list
    return 0
}
mirror=$(apt_mirrors)
mirror=${mirror%%$'\n'*}
mirror=${mirror:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
base=$cache/$arch-$suite-base.tar
root=$cache/$arch-$suite-root

trap unmount_root EXIT

if [ ! -s "$base" ]; then
    echo "Bootstrapping an $arch $suite from $mirror"
    unmount_root
    as_root rm -rf --one-file-system "$root"
    as_root debootstrap --variant=minbase --foreign --arch "$arch" "$suite" "$root" "$mirror"
    as_root chroot "$root" /debootstrap/debootstrap --second-stage
    as_root tar -C "$root" -cf "$base.part" .
    mv "$base.part" "$base"
fi
fresh_root "$base"
as_root cp "$deb" "$root/tmp/"
in_root() { as_root chroot "$root" env LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update
in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")"
[ "$(in_root dpkg --print-architecture)" = "$arch" ]
file -b "$root/usr/bin/zeb"

# The same pictures from both packages' zeb: the main window with its bold
# caption, the general options, and the graph of a file the root's own
# zeb-sim and zeb-cli made.
pictures=$ZEB_ROOT/build/$arch-pictures
rm -rf "$pictures"
mkdir -p "$pictures/$arch" "$pictures/amd64"
in_root sh -ec '
    rm -rf /tmp/zeb && mkdir -p /tmp/zeb/pictures
    zeb-sim --records 3000 >/tmp/zeb/sim.log 2>&1 &
    sim=$!
    trap "kill $sim 2>/dev/null || true" EXIT
    for i in $(seq 50); do grep -q /dev/ /tmp/zeb/sim.log && break; sleep 0.2; done
    device=$(grep -o -m1 "/dev/[^[:space:]]*" /tmp/zeb/sim.log)
    ZEB_SETTINGS=/tmp/zeb/cli.ini zeb-cli --port "$device" readout /tmp/zeb/demo.lov
    zeb-cli --version'
as_root cp "$root/tmp/zeb/demo.lov" "$pictures/demo.lov"

# snapshots RUN DIR-AS-RUN-SEES-IT LOV: the three pictures.
snapshots() {
    local run=$1 dir=$2 lov=$3
    $run --snapshot "$dir/main.png" --scale 2
    $run --snapshot "$dir/options.png" --steps 1140
    $run --snapshot "$dir/graph.png" --file "$lov" --steps "1100 1240"
}
run_in_root() { in_root env QT_QPA_PLATFORM=offscreen ZEB_SETTINGS=/tmp/zeb/zeb.ini /usr/bin/zeb "$@"; }
snapshots run_in_root /tmp/zeb/pictures /tmp/zeb/demo.lov
as_root cp "$root"/tmp/zeb/pictures/*.png "$pictures/$arch/"

amd64=$ZEB_ROOT/build/amd64-package
rm -rf "$amd64"
dpkg-deb -x "$amd64_deb" "$amd64"
run_amd64() { env QT_QPA_PLATFORM=offscreen ZEB_SETTINGS="$pictures/amd64.ini" "$amd64/usr/bin/zeb" "$@"; }
snapshots run_amd64 "$pictures/amd64" "$pictures/demo.lov"

failed=0
for picture in main options graph; do
    differing=$(compare -metric AE "$pictures/$arch/$picture.png" "$pictures/amd64/$picture.png" null: 2>&1 || true)
    if [ "$differing" = 0 ]; then
        echo "$picture.png: the $arch package draws the same pixels as the amd64 one"
    else
        echo "$picture.png: $arch and amd64 differ ($differing pixels)" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
if [ "$package_only" -eq 1 ]; then
    echo "$arch: the $release package installs into an $arch $suite root and draws as the amd64 one does (test suite left out)."
else
    echo "$arch: the test suite passed under emulation in ${suite_seconds} s; the $release package installs into an $arch $suite root and draws as the amd64 one does."
fi
