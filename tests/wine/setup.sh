#!/bin/bash
# Usage: tests/wine/setup.sh BUILD_DIR
# Makes BUILD_DIR a Japanese Wine desktop (locale, Xvfb, prefix, fonts) and leaves
# Xvfb and a persistent wineserver running; cheap when that is already the case.
set -euo pipefail

die() { echo "tessavro wine setup: $*" >&2; exit 1; }
[ $# -eq 1 ] || die "usage: $0 BUILD_DIR"
here=$(dirname "$(realpath "$0")")
mkdir -p "$1"
. "$here/env.sh" "$1"
state=$TESSAVRO_WINE_STATE
mkdir -p "$state"

# Tests running in parallel may all find the environment missing: one builds it,
# the others wait. Daemons started below must not inherit (and so hold) the lock.
exec 9>"$state/lock"
flock 9

for locale in ja_JP en_US; do
    [ ! -e "$LOCPATH/$locale.UTF-8/LC_CTYPE" ] || continue
    mkdir -p "$LOCPATH"
    localedef -i $locale -f UTF-8 "$LOCPATH/$locale.UTF-8" >"$state/localedef.log" 2>&1 ||
        die "localedef of $locale.UTF-8 failed (package locales?), see $state/localedef.log"
done

xvfb_pid() { # pid of the X server our pid file names, if it still runs
    local pid
    pid=$(cat "$state/xvfb.pid" 2>/dev/null) && kill -0 "$pid" 2>/dev/null && echo "$pid"
}
live_lock() { # whether an X server that still runs holds display $1
    local lock=/tmp/.X$1-lock
    [ -e "$lock" ] && kill -0 "$(tr -d ' ' <"$lock" 2>/dev/null)" 2>/dev/null
}
if [ "${TESSAVRO_DISPLAY:-}" != desktop ] && ! xvfb_pid >/dev/null; then
    # From env.sh's display on, the first that no other server holds, or takes first
    # while ours starts; a display the caller chose is the only one tried.
    first=${DISPLAY#:} tries=1 display=
    [ -n "${TESSAVRO_DISPLAY:-}" ] || tries=50
    for ((n = first; n < first + tries; n++)); do
        live_lock "$n" && continue
        # A socket left by a dead server would look like ours being ready.
        rm -f "/tmp/.X11-unix/X$n"
        # Own session, own output: it must outlive this script and the test that
        # started it, and must not keep CTest's output pipes open. -noreset: by default
        # the server resets when its last client leaves, and refuses connections while
        # it does, so a test that starts as the one before it ends could not connect.
        setsid Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset \
            </dev/null >"$state/xvfb.log" 2>&1 9>&- &
        echo $! >"$state/xvfb.pid"
        # Ready once its socket is there and the display's lock names our server.
        for _ in $(seq 300); do
            if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" = "$(cat "$state/xvfb.pid")" ]; then
                display=$n
                break 2
            fi
            xvfb_pid >/dev/null || break
            sleep 0.1
        done
        if xvfb_pid >/dev/null; then
            die "Xvfb :$n did not come up in 30 s, see $state/xvfb.log"
        fi
        live_lock "$n" || die "Xvfb :$n did not start, see $state/xvfb.log"
    done
    [ -n "$display" ] || die "displays :$first to :$((first + tries - 1)) are all used by other X servers; pick one with TESSAVRO_DISPLAY=N"
    echo "$display" >"$state/display"
    export DISPLAY=:$display
fi

# The stamp lives in the prefix so deleting the prefix redoes the setup.
stamp=$WINEPREFIX/.tessavro-ready
discard_prefix() {
    # Its server first: a persistent one would make the -w waits endless, and would keep
    # serving the prefix removed under it.
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    forget_wine_server "$WINEPREFIX"
    rm -rf "$WINEPREFIX"
}
if [ ! -e "$stamp" ]; then
    log=$state/wineboot.log
    # A prefix without the stamp is what a setup that failed or was stopped left. Wine
    # takes a prefix that exists for made, so it would not make it again but fail in it
    # ("could not load kernel32.dll", or a wait without end): it goes, and so does this
    # one if this setup fails.
    [ ! -d "$WINEPREFIX" ] || discard_prefix
    trap discard_prefix EXIT
    "$TESSAVRO_WINE" wineboot --init >"$log" 2>&1 9>&- || die "wineboot --init failed, see $log"
    # Wine hands the i386 root's preload on to what it starts; a loader that refused it
    # has left that program without it.
    ! grep -q '^ERROR: ld.so:' "$log" || die "a program refused a preload library, see $log"
    "$WINESERVER" -w

    # Without a window manager Wine must draw the frames itself, or closing
    # takes seconds and there is no caption. A real desktop keeps its own.
    managed=N
    [ "${TESSAVRO_DISPLAY:-}" != desktop ] || managed=Y
    "$TESSAVRO_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d $managed /f \
        >>"$log" 2>&1 9>&- || die "setting Managed=$managed failed, see $log"
    if [ "${TESSAVRO_FOREIGN:-}" != 1 ]; then
        # Dialogs ask for the usual Japanese UI font; IPA's proportional Gothic stands in.
        face=$(printf '\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af')
        key='HKCU\Software\Wine\Fonts\Replacements'
        "$TESSAVRO_WINE" reg add "$key" /v "$face" /t REG_SZ /d IPAPGothic /f \
            >>"$log" 2>&1 9>&- || die "adding the font replacement failed, see $log"
        # reg prints in the ANSI code page (932) when not on a console.
        "$TESSAVRO_WINE" reg query "$key" 2>>"$log" 9>&- | iconv -f CP932 -t UTF-8 |
            grep -qF "$face    REG_SZ    IPAPGothic" ||
            die "font replacement name did not survive the trip into the registry"
    fi
    # Windows' own face colour, which the logo's background is drawn to blend with.
    "$TESSAVRO_WINE" reg add 'HKCU\Control Panel\Colors' /v ButtonFace /t REG_SZ /d '240 240 240' /f \
        >>"$log" 2>&1 9>&- || die "setting the face colour failed, see $log"
    "$WINESERVER" -w

    fonts=/usr/share/wine/fonts
    [ -e "$fonts/marlett.ttf" ] || die "$fonts/marlett.ttf missing (package fonts-wine)"
    cp "$fonts/marlett.ttf" "$WINEPREFIX/drive_c/windows/Fonts/"
    touch "$stamp"
    trap - EXIT
fi

# A server that stays up makes each run fast and lets programs on a fixed clock use a
# server whose clock is real. Exit 2 means it is already running.
rc=0
"$WINESERVER" -p </dev/null >/dev/null 2>>"$state/wineserver.log" 9>&- || rc=$?
[ "$rc" = 0 ] || [ "$rc" = 2 ] || die "wineserver -p failed ($rc), see $state/wineserver.log"
if [ "$rc" = 0 ]; then
    # The first Wine program starts the service processes, which then stay as
    # long as the server and keep that program's stderr open: let it be ours,
    # writing to a log, not a test's pipe that CTest would wait on forever.
    if ! "$TESSAVRO_WINE" reg query 'HKCU\Software\Wine\X11 Driver' /v Managed \
            </dev/null >"$state/services.log" 2>&1 9>&- ||
        ! grep -q 'Managed *REG_SZ' "$state/services.log"; then
        die "Wine does not run in $WINEPREFIX, see $state/services.log"
    fi
fi
