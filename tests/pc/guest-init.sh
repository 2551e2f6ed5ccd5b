#!/bin/sh
# The emulated PC's init: a minimal running system around one job from the share
# (/mnt/host/job), whose status goes to /mnt/host/status; then it powers the PC off.
# Never returns: the PC is off when the job is done, whatever it did.
mount -t proc proc /proc
mount -t sysfs sys /sys
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
for dir in /dev/shm /tmp /run; do mount -t tmpfs tmpfs "$dir"; done
ip link set lo up 2>/dev/null || true
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb
cd /mnt/host || exit 1
status=0
bash /mnt/host/job </dev/null >/dev/console 2>&1 || status=$?
echo "$status" >/mnt/host/status
sync
# A clean journal: changes that are not yet in place would be undone on the next boot.
mount -o remount,ro / 2>/dev/null
sync
echo o >/proc/sysrq-trigger
sleep 60
