#!/usr/bin/env bash
# Builds the Debian packages zeb_<version>_amd64.deb and zeb_<version>_arm64.deb
# in build/packages/: amd64 natively, arm64 (Raspberry Pi OS 64-bit) with
# Debian's cross compiler against the arm64 Qt packages. Installs what is
# missing. --arch amd64|arm64 builds only that one.
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib.sh"
. "$ZEB_ROOT/scripts/arm64.sh"

arches=(amd64 arm64)
while [ $# -gt 0 ]; do
    case "$1" in
        --arch)
            case "${2:-}" in
                amd64|arm64) arches=("$2") ;;
                *) echo "--arch takes amd64 or arm64" >&2; exit 2 ;;
            esac
            shift 2 ;;
        -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "Unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done

install_missing cmake ninja-build g++ qt6-base-dev dpkg-dev
out=$ZEB_ROOT/build/packages
mkdir -p "$out"

# Runs dpkg-shlibdeps for the programs of a staging folder as a package of
# ARCH would, and prints the Depends it computes.
shlib_depends() {
    local arch=$1 stage=$2 work
    work=$(mktemp -d)
    mkdir "$work/debian"
    printf 'Source: zeb\n\nPackage: zeb\nArchitecture: any\n' >"$work/debian/control"
    (cd "$work" && dpkg-architecture -a "$arch" -c \
        dpkg-shlibdeps -O "$stage/usr/bin/zeb" "$stage/usr/bin/zeb-cli" "$stage/usr/bin/zeb-sim") |
        sed -n 's/^shlibs:Depends=//p'
    rm -rf "$work"
}

# build_package ARCH: one build tree per architecture, installed with
# `cmake --install` into a staging folder that becomes the package.
build_package() {
    local arch=$1 tree=$ZEB_ROOT/build/package-$1 toolchain=()
    if [ "$arch" = arm64 ]; then
        enable_arm64_packages
        install_missing crossbuild-essential-arm64 qt6-base-dev:arm64
        # The build draws the icons with a program of its own, which runs under emulation.
        enable_arm64_emulation
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$ZEB_ROOT/cmake/aarch64-linux-gnu.cmake")
    fi
    # shellcheck disable=SC2046
    build_tree "$tree" "" "${toolchain[@]}" $(compiler_launcher) \
        -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr

    local version
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
    [ -n "$version" ] || { echo "No project version in $tree/CMakeCache.txt" >&2; exit 1; }

    local stage=$tree/stage
    rm -rf "$stage"
    DESTDIR=$stage cmake --install "$tree" --prefix /usr --strip >/dev/null
    local program
    for program in zeb zeb-cli zeb-sim; do
        [ -x "$stage/usr/bin/$program" ] || { echo "The install rules put no usr/bin/$program" >&2; exit 1; }
    done
    ls "$stage"/usr/share/applications/*.desktop >/dev/null 2>&1 || { echo "The install rules put no desktop entry" >&2; exit 1; }
    ls "$stage"/usr/share/icons/hicolor/*/apps/*.png >/dev/null 2>&1 || { echo "The install rules put no icon" >&2; exit 1; }

    local depends
    depends=$(shlib_depends "$arch" "$stage")
    [ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
    # Qt loads its window-system plugins at run time, where dpkg-shlibdeps
    # cannot see them. The faces ZEB draws the device with are inside the
    # program; the desktop's file dialogs are drawn with the system's fonts
    # and speak German with Qt's translations (a built-in copy stands in).
    depends="$depends, qt6-qpa-plugins, fonts-liberation2"
    local recommends="qt6-translations-l10n"

    mkdir -p "$stage/DEBIAN"
    cat >"$stage/DEBIAN/control" <<CONTROL
Package: zeb
Version: $version
Architecture: $arch
Maintainer: ${ZEB_MAINTAINER:-ZEB developers <zeb@localhost>}
Section: electronics
Priority: optional
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Recommends: $recommends
Description: configures the UniLog data logger and shows its recordings
 ZEB talks to the UniLog data logger of radio-controlled models over a
 serial line: it sets the logger up, reads its memory out, shows live values,
 statistics, a table and a graph of each recording, and saves LogView (.lov)
 or CSV files. zeb-cli does the same from the command line; zeb-sim plays a
 logger on a pseudo-terminal. ZEB speaks German.
CONTROL
    local deb=$out/zeb_${version}_${arch}.deb
    dpkg-deb --root-owner-group --build "$stage" "$deb" >/dev/null
    echo "Built $deb"
    dpkg-deb --field "$deb" Version Architecture Depends Recommends
}

for arch in "${arches[@]}"; do
    build_package "$arch"
done
