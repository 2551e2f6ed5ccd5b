#!/bin/bash
# Usage: tests/i386/chroot.sh PROGRAM [ARGS...]
# Runs a program of the i386 root (tests/i386/root.sh) as this process, in a mount
# namespace of its own where the root sees the host's devices, processes and /tmp (the X
# server's and wineserver's sockets) and the project and build tree at their own paths,
# and starts in the same working directory where the root has it.
# The mounts end with the last process in that namespace; none is left on the host.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
root=$("$here/root.sh")
project=$(realpath "$here/../..")
shares=("$project")
build=$(realpath -m "${TESSAVRO_BUILD:-$project}")
case $build/ in "$project"/*) ;; *) shares+=("$build") ;; esac
# shellcheck disable=SC2016
exec unshare --mount --propagation private -- bash -c '
    set -e
    root=$1 count=$2
    shift 2
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --bind /tmp "$root/tmp"
    for share in "${@:1:count}"; do
        mkdir -p "$root$share"
        mount --bind "$share" "$root$share"
    done
    shift "$count"
    wd=$PWD
    [ -d "$root$wd" ] || wd=/
    exec unshare --root="$root" --wd="$wd" "$@"' bash "$root" "${#shares[@]}" "${shares[@]}" "$@"
