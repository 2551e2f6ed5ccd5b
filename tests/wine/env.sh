# shellcheck shell=bash
# Sourced, never run: `. tests/wine/env.sh BUILD_DIR` (or with TESSAVRO_BUILD already set)
# exports what every Wine run of that build tree needs. TESSAVRO_DISPLAY=N forces display :N;
# TESSAVRO_DISPLAY=desktop keeps the caller's DISPLAY and its window manager, with a prefix of
# its own.

if [ -n "${1:-}" ]; then TESSAVRO_BUILD=$1; fi
if [ -z "${TESSAVRO_BUILD:-}" ]; then
    echo "env.sh: no build directory (argument or TESSAVRO_BUILD)" >&2
    return 1
fi
TESSAVRO_BUILD=$(realpath -m -- "$TESSAVRO_BUILD")
export TESSAVRO_BUILD
export TESSAVRO_WINE_STATE=$TESSAVRO_BUILD/wine-state   # pid files, logs, lock

# A 64-bit tree's programs run on this machine's wine64. A 32-bit tree's run on its 32-bit
# Wine where it has one, else on that of an i386 root under user-mode emulation (tests/i386).
if [ "$(cat "$TESSAVRO_BUILD/tests/wine/arch" 2>/dev/null)" = win32 ]; then
    export WINEARCH=win32
    if /usr/lib/wine/wine --version >/dev/null 2>&1; then
        export TESSAVRO_WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver
    else
        i386=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../i386
        export TESSAVRO_WINE=$i386/wine WINESERVER=$i386/wineserver
    fi
else
    export WINEARCH=win64 TESSAVRO_WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver
fi
if [ "${TESSAVRO_DISPLAY:-}" = desktop ]; then
    export WINEPREFIX=$TESSAVRO_BUILD/wineprefix-desktop
elif [ "${TESSAVRO_FOREIGN:-}" = 1 ]; then
    export WINEPREFIX=$TESSAVRO_BUILD/wineprefix-foreign
else
    export WINEPREFIX=$TESSAVRO_BUILD/wineprefix
fi
export WINEDEBUG=${WINEDEBUG:--all}   # set WINEDEBUG to debug a failing test
# No debugger for a crashing program: it must end, not wait for someone to answer.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# A fixed zone so local times shown by the program don't depend on the host.
export TZ=UTC
export LOCPATH=$TESSAVRO_BUILD/locale
# This shell can't load a locale from a LOCPATH set after it started and would
# warn about it; only the programs it starts need the locale.
if [ "${TESSAVRO_FOREIGN:-}" = 1 ]; then
    # TESSAVRO_FOREIGN=1: a Windows that is not Japanese, in English, and that has no font
    # with Japanese letters: only the system's Latin fonts are seen, and none stands in
    # for the dialog's.
    export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 2>/dev/null
    FONTCONFIG_FILE=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/latin-fonts.conf
    export FONTCONFIG_FILE
else
    export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 2>/dev/null
fi

# One X server per build tree, so that two trees (or two users' CI jobs) never share or
# kill each other's server: setup.sh starts it at the first display from a hash of the
# path on that no other server holds, and notes which in the state folder.
if [ "${TESSAVRO_DISPLAY:-}" = desktop ]; then
    export DISPLAY=${DISPLAY:?TESSAVRO_DISPLAY=desktop needs DISPLAY}
elif [ -n "${TESSAVRO_DISPLAY:-}" ]; then
    export DISPLAY=:$TESSAVRO_DISPLAY
elif [ -s "$TESSAVRO_WINE_STATE/display" ]; then
    DISPLAY=:$(cat "$TESSAVRO_WINE_STATE/display")
    export DISPLAY
else
    export DISPLAY=:$(( 100 + $(printf %s "$TESSAVRO_BUILD" | cksum | cut -d' ' -f1) % 800 ))
fi

# Removes the folder in which a prefix's wineserver, now stopped, kept its socket:
# TMPDIR/wine-XXXXXX/server-DEV-INODE, named by the prefix's device and inode. A server
# that is killed, as the tests' are, leaves it behind.
forget_wine_server() {
    local name dir
    name=$(printf 'server-%x-%x' "0x$(stat -c %D "$1")" "$(stat -c %i "$1")") || return 0
    for dir in "${TMPDIR:-/tmp}"/wine-*/"$name"; do
        [ -d "$dir" ] || continue
        rm -rf "$dir"
        rmdir "$(dirname "$dir")" 2>/dev/null || true
    done
}
