#!/usr/bin/env bash
# Builds the Debian packages of ZEB with dpkg-buildpackage from debian/ and
# checks each with lintian: build/packages/zeb_<version>~<release>_<arch>.deb,
# <release> being this system's Debian release (deb12 for bookworm, deb13 for
# trixie), amd64 natively, arm64 (Raspberry Pi OS 64-bit) and armhf (32-bit)
# cross-built with Debian's cross toolchains against the multiarch Qt.
# Installs what is missing. --arch ARCH (repeatable) builds only those.
# ZEB_MAINTAINER="Name <mail>" sets the Maintainer of the packages.
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"
. "$ZEB_ROOT/scripts/lib/arm64.sh"

arches=()
while [ $# -gt 0 ]; do
    case "$1" in
        --arch)
            case "${2:-}" in
                amd64|arm64|armhf) arches+=("$2") ;;
                *) echo "--arch takes amd64, arm64 or armhf" >&2; exit 2 ;;
            esac
            shift 2 ;;
        -h|--help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "Unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
[ ${#arches[@]} -gt 0 ] || arches=(amd64 arm64 armhf)

install_missing build-essential cmake ninja-build qt6-base-dev libstb-dev qt6-translations-l10n dpkg-dev debhelper lintian
release=$(debian_release)
upstream=$(cd "$ZEB_ROOT" && dpkg-parsechangelog -S Version)
cmake_version=$(sed -n 's/^project(ZEB VERSION \([0-9.]*\).*/\1/p' "$ZEB_ROOT/CMakeLists.txt")
[ "$upstream" = "$cmake_version" ] || {
    echo "debian/changelog has $upstream, CMakeLists.txt $cmake_version: give both the same version" >&2
    exit 1
}
version=$upstream~$release
out=$ZEB_ROOT/build/packages
mkdir -p "$out"
# CMake takes its compiler launcher from the environment, so the package
# builds share the compiler cache with the other trees.
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

# build_package ARCH: a copy of the sources of its own per architecture, with
# a changelog entry for this release, built with dpkg-buildpackage.
build_package() {
    local arch=$1 host
    host=$(dpkg --print-architecture)
    local cross=()
    if [ "$arch" != "$host" ]; then
        enable_foreign_packages "$arch"
        install_missing "crossbuild-essential-$arch" "qt6-base-dev:$arch"
        # The build draws the icons with a program of its own, which runs under emulation.
        enable_emulation "$arch"
        cross=(-a "$arch")
    fi
    local work=$ZEB_ROOT/build/package-$release-$arch
    local src=$work/zeb-$upstream
    rm -rf "$src"
    mkdir -p "$src"
    tar -C "$ZEB_ROOT" --exclude=./build --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$src" -xf -
    rm -f "$work"/*.deb "$work"/*.ddeb "$work"/*.changes "$work"/*.buildinfo

    local maintainer
    maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
    if [ -n "${ZEB_MAINTAINER:-}" ]; then
        sed -i "s|^Maintainer: .*|Maintainer: $ZEB_MAINTAINER|" "$src/debian/control"
        maintainer=$ZEB_MAINTAINER
    fi
    # The package of each release has a version of its own, below the plain
    # one, as Debian's backports do. Its entry is dated a second after the
    # plain one, so that the same sources give the same package.
    local stamp
    stamp=$(cd "$ZEB_ROOT" && dpkg-parsechangelog -S Timestamp)
    {
        printf 'zeb (%s) %s; urgency=medium\n\n' "$version" "$(. /etc/os-release && echo "${VERSION_CODENAME:-unstable}")"
        printf '  * Built for Debian %s.\n\n' "${release#deb}"
        printf ' -- %s  %s\n\n' "$maintainer" "$(date -u -R -d "@$((stamp + 1))")"
        cat "$ZEB_ROOT/debian/changelog"
    } >"$src/debian/changelog"

    echo "== dpkg-buildpackage for $arch ($release) in $src =="
    (cd "$src" && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -us -uc -b -Pnocheck "${cross[@]}")
    local deb=$work/zeb_${version}_${arch}.deb
    [ -s "$deb" ] || { echo "dpkg-buildpackage made no $deb" >&2; exit 1; }
    cp "$deb" "$out/"
    echo "Built $out/$(basename "$deb")"
    dpkg-deb --field "$deb" Version Architecture Maintainer Depends Recommends

    # Errors and warnings fail the build; what lintian only mentions is
    # listed (the README says why each is left).
    echo "== lintian $(basename "$deb") =="
    lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"
}

for arch in "${arches[@]}"; do
    build_package "$arch"
done
