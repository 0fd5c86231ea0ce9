#!/usr/bin/env bash
# Makes the Windows packages from the cross-built programs: the installer
# zeb-setup-<version>.exe (NSIS, packaging/windows/zeb.nsi) and the portable
# zeb-<version>-windows-x86_64.zip, both into the build tree (default
# build/windows). Installs what is missing and builds zeb.exe and
# zeb-cli.exe there first; a tree that scripts/test-windows.sh configured is
# built as it is. The version is the CMake project's.
#   scripts/package-windows.sh [BUILD-TREE]
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"

WIN=$(realpath -m "${1:-$ZEB_ROOT/build/windows}")
install_missing cmake ninja-build g++-mingw-w64-x86-64-posix nsis zip

if [ ! -f "$WIN/CMakeCache.txt" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    cmake -S "$ZEB_ROOT" -B "$WIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_QT=OFF -DZEB_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$ZEB_ROOT/cmake/mingw-w64-x86_64.cmake" "${launcher[@]}"
fi
ninja -C "$WIN" -j "$(nproc 2>/dev/null || echo 2)" zeb zeb-cli

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WIN/CMakeCache.txt")
[ -n "$version" ] || { echo "No project version in $WIN/CMakeCache.txt" >&2; exit 1; }
# The version resource wants four numbers.
quad=$version
while [ "$(echo "$quad" | tr -cd . | wc -c)" -lt 3 ]; do quad=$quad.0; done

# What both packages hold, stripped of the debugging data the build keeps,
# with the texts in Windows' line ends.
payload=$WIN/package/zeb-$version
rm -rf "$WIN/package"
mkdir -p "$payload"
for program in zeb zeb-cli; do
    x86_64-w64-mingw32-strip -o "$payload/$program.exe" "$WIN/$program.exe"
done
sed "s/@VERSION@/$version/g" "$ZEB_ROOT/packaging/windows/README.txt.in" | sed 's/$/\r/' >"$payload/README.txt"
sed 's/$/\r/' "$ZEB_ROOT/resources/fonts/LICENSE" >"$payload/LICENSE-fonts.txt"
# The packages carry the time of the commit, not of the build.
if stamp=$(git -C "$ZEB_ROOT" log -1 --format=%ct 2>/dev/null) && [ -n "$stamp" ]; then
    touch -d "@$stamp" "$payload"/*
fi

setup=$WIN/zeb-setup-$version.exe
zipfile=$WIN/zeb-$version-windows-x86_64.zip
cp "$ZEB_ROOT/resources/windows/zeb.ico" "$WIN/package/zeb.ico"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION_QUAD="$quad" \
    -DPAYLOAD="$payload" -DICON="$WIN/package/zeb.ico" -DOUTFILE="$setup" \
    "$ZEB_ROOT/packaging/windows/zeb.nsi"
rm -f "$zipfile"
(cd "$WIN/package" && zip -X -q -r "$zipfile" "zeb-$version")
echo "$setup ($(du -k "$setup" | cut -f1) KB)"
echo "$zipfile ($(du -k "$zipfile" | cut -f1) KB)"
