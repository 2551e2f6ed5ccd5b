#!/bin/bash
# Usage: tests/i386/root.sh
# Prints the folder of a Debian 12 root with 32-bit Wine and the fonts the tests need,
# building it first if this machine has none for the current recipe, and makes sure this
# machine runs its programs. This kernel runs no 32-bit code, so a 32-bit program runs
# under QEMU's user-mode emulation, which binfmt_misc starts for it. The root is amd64
# with i386 as a second architecture: dpkg and the packages' maintainer scripts run
# natively while it is made, and only Wine and what it runs are emulated.
# The root lives in the user's cache, outside every build tree, in a folder named by a
# hash of its recipe (this script and trapno.c); a build that fails or is stopped never
# leaves a folder that a later run takes for finished. Needs root, as binfmt_misc,
# mmdebstrap and chroot do.
set -euo pipefail
say() { echo "i386 root: $*" >&2; }
[ "$(id -u)" = 0 ] || { say "the 32-bit tests need root (binfmt_misc, chroot)"; exit 1; }

# QEMU opens itself when the entry is registered (flag F), so it need not be in the root.
qemu=/usr/bin/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc
mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt"
entry=$binfmt/qemu-i386
if [ -e "$entry" ] && ! { grep -qx "interpreter $qemu" "$entry" && grep -qx 'flags: F' "$entry"; }; then
    echo -1 >"$entry"   # another QEMU's, or one that needs QEMU inside the root
fi
if [ ! -e "$entry" ]; then
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register"
fi

here=$(dirname "$(realpath "$0")")
key=$(cat "$0" "$here/trapno.c" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tessavro-i386
root=$cache/$key
[ -e "$root/ready" ] && { echo "$root"; exit 0; }

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9   # another run may be building this very root: wait for it
[ -e "$root/ready" ] && { echo "$root"; exit 0; }

start=$SECONDS
say "building it in $root (once per machine, a few minutes)"
work=$root.partial
rm -rf "$work"
# Wine dlopens its X, font and text libraries, which are only its recommendations; each
# must be the i386 build. fontconfig too, so that its cache is written for the 32-bit
# library that reads it. The locales come from the build tree's LOCPATH, which this C
# library reads as well.
packages=wine32:i386,wine32-preloader:i386,libwine:i386,fontconfig:i386,fonts-wine,fonts-ipafont-gothic,fonts-dejavu-core
for lib in libx11-6 libxext6 libxrender1 libxi6 libxrandr2 libxcursor1 libxcomposite1 libxinerama1 libxxf86vm1 \
    libxfixes3 libfreetype6 libfontconfig1; do
    packages+=,$lib:i386
done
# The host's own Debian sources; no arch-test: the check would only say that QEMU runs it.
sources=/etc/apt/sources.list.d/debian.sources
[ -e "$sources" ] || sources=/etc/apt/sources.list
# Bounded, so that a mirror that stalls says so instead of holding the run. The hook is
# mmdebstrap's to run, with the new root as $1: it goes to it unexpanded.
# shellcheck disable=SC2016
timeout 1800 mmdebstrap --variant=minbase --architectures=amd64,i386 --include="$packages" --skip=check/qemu \
    --customize-hook='rm -rf "$1"/var/cache/apt/archives/*.deb "$1"/var/lib/apt/lists/*' \
    bookworm "$work" "$sources" >"$cache/mmdebstrap.log" 2>&1 ||
    { tail -n 20 "$cache/mmdebstrap.log" >&2; say "mmdebstrap failed or ran past 30 minutes, see $cache/mmdebstrap.log"; exit 1; }
# Preloaded into Wine by tests/i386/wine, not through /etc/ld.so.preload: the root's own
# programs are 64-bit, and their loader would refuse a 32-bit library out loud. Wine hands
# it on to what it starts, its server too, which it starts by the name of Debian's script
# that chooses a 32- or 64-bit server, run by a 64-bit shell. The root has the 32-bit
# server only, so that name is made the server itself.
cc -m32 -O2 -Wall -Wextra -fPIC -shared -nostdlib -ffreestanding -fno-stack-protector \
    -o "$work/usr/local/lib/trapno.so" "$here/trapno.c"
ln -sf wineserver32 "$work/usr/lib/wine/wineserver"
touch "$work/ready"
mv "$work" "$root"
# What earlier recipes made is of no more use.
for old in "$cache"/*/; do
    old=${old%/}
    [ "$old" = "$root" ] || rm -rf "$old"
done
say "ready in $((SECONDS - start)) s"
echo "$root"
