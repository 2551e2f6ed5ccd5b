#!/bin/bash
# Usage: tests/pc/image.sh
# Prints the folder of the emulated 32-bit PC's image (disk.img, vmlinuz, initrd.img),
# building it first if this machine has none for the current recipe. The image is a
# Debian 12 i386 system with 32-bit Wine, Xvfb and the tests' Wine environments baked in.
# It lives in the user's cache, outside every build tree, in folders named by a hash of
# their recipe: the system (slow to make) by that of this script and the files it puts in,
# the finished image by that and the hash of the Wine scripts it bakes in. A changed recipe
# builds anew only what it changes; an unchanged one is built once per machine. A build
# that fails or is stopped never leaves a folder that a later run takes for finished.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
wine=$here/../wine
hash() { cat "$@" | sha256sum | cut -c1-16; }
system_key=$(hash "$0" "$here/initrd-init" "$here/guest-init.sh" "$here/guest-setup.sh")
key=$(printf %s "$system_key" | hash - "$wine/env.sh" "$wine/setup.sh" "$wine/teardown.sh" "$wine/latin-fonts.conf")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tessavro-pc
image=$cache/$key
system=$cache/system-$system_key
[ -e "$image/ready" ] && { echo "$image"; exit 0; }

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9   # another run may be building this very image: wait for it
[ -e "$image/ready" ] && { echo "$image"; exit 0; }

say() { echo "pc image: $*" >&2; }
start=$SECONDS
# Boots the image being made in $work, writably, to run guest-setup.sh STEP inside it.
inside() {
    local share=$work/share
    rm -rf "$share"
    mkdir -p "$share"
    cp -r "$wine" "$share/wine"
    cp "$here/guest-setup.sh" "$share/"
    printf 'exec bash /mnt/host/guest-setup.sh %s\n' "$1" >"$share/job"
    TESSAVRO_PC_IMAGE=$work TESSAVRO_PC_WRITABLE=1 "$here/run.sh" "$share" 2400 >"$work/$1.log" 2>&1 ||
        { tail -n 40 "$work/$1.log" >&2; say "step '$1' inside the PC failed; see $work/$1.log"; return 1; }
    rm -rf "$share"
}

# A build that stops part-way leaves its folder as .partial, never taken for finished;
# the next run picks it up after the last step that finished (each leaves a mark).
work=$system.partial
if [ ! -e "$system/ready" ]; then
    say "building the emulated PC's system in $system (once per machine, about 20 minutes)"
    mkdir -p "$work"
    if [ ! -e "$work/unpacked" ]; then
        rm -rf "${work:?}"/*
        # The host's own Debian mirror, as its apt sources name it.
        mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -n 1)
        [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
        [ -n "$mirror" ] || { say "no Debian mirror in the host's apt sources"; exit 1; }

        packages=linux-image-686,wine,wine32,libwine,fonts-wine,xvfb,xauth,xdotool,imagemagick,fonts-ipafont-gothic,locales,python3,busybox-static,x11-utils,procps
        say "1/4 downloading and unpacking Debian 12 i386 (debootstrap, first stage)"
        root=$work/root
        debootstrap --foreign --arch=i386 --variant=minbase --include="$packages" bookworm "$root" "$mirror" \
            >"$work/debootstrap.log" 2>&1 || { tail -n 20 "$work/debootstrap.log" >&2; say "debootstrap failed"; exit 1; }
        # The second stage mounts proc there itself; debootstrap leaves a symlink in its place.
        rm -f "$root/proc" && mkdir -p "$root/proc"

        say "2/4 kernel and a small initrd of its disk, ext4 and share drivers"
        debs=$root/var/cache/apt/archives
        kernel_deb=$(ls "$debs"/linux-image-[0-9]*-686_*.deb | head -n 1)
        dpkg-deb -x "$kernel_deb" "$work/kernel"
        dpkg-deb -x "$(ls "$debs"/busybox-static_*.deb)" "$work/busybox"
        version=$(ls "$work/kernel/lib/modules")
        cp "$work/kernel/boot/vmlinuz-$version" "$work/vmlinuz"
        depmod -b "$work/kernel" "$version"
        initrd=$work/initrd
        mkdir -p "$initrd/bin" "$initrd/modules"
        cp "$work/busybox/bin/busybox" "$initrd/bin/busybox"
        cp "$here/initrd-init" "$initrd/init"
        # Each wanted module after the modules it needs, in the order modprobe would load them.
        modules=$work/kernel/lib/modules/$version
        for wanted in virtio_pci virtio_blk ext4 9p 9pnet_virtio; do
            modprobe -d "$work/kernel" -S "$version" --show-depends "$wanted" | awk '$1 == "insmod" { print $2 }'
        done | sed "s|^$modules/||" | awk '!seen[$0]++' | while read -r module; do
            cp "$modules/$module" "$initrd/modules/"
            basename "$module"
        done >"$initrd/modules/order"
        (cd "$initrd" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -9) >"$work/initrd.img"

        say "3/4 the disk"
        mke2fs -q -t ext4 -d "$root" -F "$work/disk.img" 4G
        rm -rf "$root" "$work/kernel" "$work/busybox" "$initrd"
        touch "$work/unpacked"
    fi

    if [ ! -e "$work/installed" ]; then
        say "4/4 installing inside the emulated PC: debootstrap's second stage (about 15 minutes)"
        # A second stage that stopped half-way leaves a disk nobody can trust: start over.
        inside system || { rm -f "$work/unpacked"; exit 1; }
        touch "$work/installed"
    fi
    touch "$work/ready"
    mv "$work" "$system"
fi

say "baking the tests' Wine environments into a copy of the system"
work=$image.partial
rm -rf "$work"
mkdir -p "$work"
cp --sparse=always "$system/disk.img" "$work/disk.img"
cp "$system/vmlinuz" "$system/initrd.img" "$work/"
inside wine || exit 1
touch "$work/ready"
mv "$work" "$image"
# What earlier recipes made is of no more use.
for old in "$cache"/*/; do
    old=${old%/}
    [ "$old" = "$image" ] || [ "$old" = "$system" ] || rm -rf "$old"
done
say "ready in $((SECONDS - start)) s"
echo "$image"
