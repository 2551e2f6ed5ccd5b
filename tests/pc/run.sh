#!/bin/bash
# Usage: tests/pc/run.sh SHARE_DIR [TIMEOUT_SECONDS]
# Boots the emulated 32-bit PC (tests/pc/image.sh makes it) with SHARE_DIR as its share,
# runs SHARE_DIR/job there with bash, as root, and exits with the job's status.
# The disk is a throw-away snapshot: nothing a job does stays in the image (unless
# TESSAVRO_PC_WRITABLE=1, which only the image's own build sets).
# The PC's console goes to stdout; SHARE_DIR/status holds the job's status.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
share=$(realpath -- "${1:?usage: $0 SHARE_DIR [TIMEOUT_SECONDS]}")
limit=${2:-3600}
[ -f "$share/job" ] || { echo "pc: $share/job missing" >&2; exit 2; }
image=${TESSAVRO_PC_IMAGE:-$("$here/image.sh")}
cp "$here/guest-init.sh" "$share/.init"
rm -f "$share/status"

# -cpu max would do, but its SMAP makes the guest kernel fault at 32-bit Wine's return to
# user mode, so SMAP is off. No network: everything the PC needs is on its disk or the share.
snapshot=on
[ "${TESSAVRO_PC_WRITABLE:-}" != 1 ] || snapshot=off
status=0
timeout --kill-after=10 "$limit" qemu-system-i386 \
    -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 2048 \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "console=ttyS0 quiet panic=-1 tessavro.run=/mnt/host/.init" \
    -drive "file=$image/disk.img,format=raw,if=virtio,snapshot=$snapshot" \
    -virtfs "local,path=$share,mount_tag=host,security_model=none,id=host" \
    -nic none -display none -monitor none -serial stdio -no-reboot </dev/null || status=$?
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "pc: stopped after ${limit} s" >&2
    exit 124
fi
[ -f "$share/status" ] || { echo "pc: the job left no status (qemu exit $status)" >&2; exit 1; }
exit "$(cat "$share/status")"
