#!/bin/bash
# Usage: tests/wine/teardown.sh BUILD_DIR
# Stops the wineserver (and with it every Wine program) and the Xvfb that setup.sh started.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
. "$here/env.sh" "$1"
state=$TESSAVRO_WINE_STATE

# Every prefix of the tree has a server of its own.
for WINEPREFIX in "$TESSAVRO_BUILD"/wineprefix*; do
    [ -d "$WINEPREFIX" ] || continue
    export WINEPREFIX
    "$WINESERVER" -k 2>/dev/null || true   # fails only when no server runs
    "$WINESERVER" -w 2>/dev/null || true
    forget_wine_server "$WINEPREFIX"
done
# A desktop run borrowed the caller's display: there is no X server of ours to stop.
[ "${TESSAVRO_DISPLAY:-}" != desktop ] || exit 0
if pid=$(cat "$state/xvfb.pid" 2>/dev/null) && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    # Xvfb removes its lock file on the way out (its pid may linger as a zombie).
    for _ in $(seq 50); do [ -e "/tmp/.X${DISPLAY#:}-lock" ] || break; sleep 0.1; done
fi
rm -f "$state/xvfb.pid"
