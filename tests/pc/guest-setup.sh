#!/bin/bash
# Usage (inside the emulated PC, as its image is made): guest-setup.sh system|wine
#   system  finishes the Debian system that debootstrap unpacked
#   wine    bakes in the tests' 32-bit Wine environments (/opt/tessavro: locales, the
#           Japanese prefix and the foreign one), so that no test run has to wait for them
set -euo pipefail
case ${1:-} in
system)
    export DEBIAN_FRONTEND=noninteractive
    # No initramfs: the PC boots with an initrd of its own. Nothing to keep safe from a
    # power cut either: a failed build is thrown away whole.
    export INITRD=No
    mkdir -p /etc/dpkg/dpkg.cfg.d
    echo force-unsafe-io >/etc/dpkg/dpkg.cfg.d/tessavro-unsafe-io
    printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d   # start no services
    chmod +x /usr/sbin/policy-rc.d
    /debootstrap/debootstrap --second-stage
    apt-get clean
    ;;
wine)
    # The same environment the host's tests use, from the same scripts, for 32-bit Wine.
    export TESSAVRO_WINE=/usr/lib/wine/wine WINEARCH=win32
    for foreign in 0 1; do
        if ! TESSAVRO_FOREIGN=$foreign /mnt/host/wine/setup.sh /opt/tessavro; then
            tail -n 50 /opt/tessavro/wine-state/*.log
            exit 1
        fi
    done
    /mnt/host/wine/teardown.sh /opt/tessavro
    ;;
*)
    echo "usage: $0 system|wine" >&2
    exit 2
    ;;
esac
