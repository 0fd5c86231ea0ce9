#!/usr/bin/env bash
# Runs a command in a fresh Debian root from a fresh clone of this branch, as
# on a freshly installed machine: the base system is bootstrapped once
# (debootstrap, minbase) and kept as a tarball in ZEB_CACHE (default
# build/cache); every run unpacks a new copy, mounts /proc and /dev with
# /dev/pts, clones the committed HEAD of this tree into /src/zeb and runs the
# command there as root. Needs root and a Debian mirror.
#   scripts/fresh-root.sh [--suite bookworm|trixie] [--keep] -- COMMAND...
#   e.g. scripts/fresh-root.sh -- scripts/test-windows.sh
set -euo pipefail
ZEB_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ZEB_ROOT/scripts/lib/common.sh"

suite=bookworm
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --suite) suite=${2:-}; shift 2 ;;
        --keep) keep=1; shift ;;
        --) shift; break ;;
        -h|--help) sed -n '2,9s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "Unknown option: $1 (see --help)" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "No command given (see --help)" >&2; exit 2; }
case "$suite" in bookworm|trixie) ;; *) echo "--suite takes bookworm or trixie" >&2; exit 2 ;; esac

install_missing debootstrap git
cache=${ZEB_CACHE:-$ZEB_ROOT/build/cache}
mkdir -p "$cache"
arch=$(dpkg --print-architecture)
base=$cache/$arch-$suite-fresh-base.tar
root=$cache/$arch-$suite-fresh-root
mirror=${ZEB_MIRROR:-http://deb.debian.org/debian}

trap unmount_root EXIT

if [ ! -s "$base" ]; then
    echo "Bootstrapping $suite ($arch) from $mirror"
    unmount_root
    as_root rm -rf --one-file-system "$root"
    as_root debootstrap --variant=minbase --include=ca-certificates "$suite" "$root" "$mirror"
    as_root tar -C "$root" -cf "$base.part" .
    mv "$base.part" "$base"
fi
fresh_root "$base"
git clone --quiet --no-hardlinks "$ZEB_ROOT" "$root/src/zeb"
echo "== $suite root $root, clone of $(git -C "$root/src/zeb" log -1 --format='%h %s') =="

started=$(date +%s)
code=0
as_root chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" bash -c 'cd /src/zeb && exec "$@"' run "$@" || code=$?
echo "== $* in a fresh $suite root: exit $code after $(( $(date +%s) - started )) s =="
if [ "$keep" -eq 0 ]; then
    unmount_root
    as_root rm -rf --one-file-system "$root"
fi
exit "$code"
