#!/bin/bash
# Usage: tests/wine/run.sh PROGRAM.exe [ARGS...]   (CMAKE_CROSSCOMPILING_EMULATOR)
# Runs PROGRAM under Wine in its build tree's Japanese environment, setting that up
# first if needed, and exits with PROGRAM's exit code (Unix truncates it to 0-255).
# TESSAVRO_CLOCK=SECONDS stops the program's wall clock at that many seconds since 1970 (UTC),
# through the tree's tests/wall_clock.so.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM.exe [ARGS...]" >&2; exit 125; }

# The build tree is TESSAVRO_BUILD if set, else the nearest directory above the
# program holding CMakeCache.txt: the program is always built inside its tree,
# while CTest's working directory may be any subdirectory of it.
build=${TESSAVRO_BUILD:-}
if [ -z "$build" ]; then
    dir=$(dirname "$(realpath -m -- "$1")")
    until [ -e "$dir/CMakeCache.txt" ]; do
        [ "$dir" != / ] || { echo "run.sh: no CMakeCache.txt above $1; set TESSAVRO_BUILD" >&2; exit 125; }
        dir=$(dirname "$dir")
    done
    build=$dir
fi

"$here/setup.sh" "$build"
. "$here/env.sh" "$build"

if [ -n "${TESSAVRO_CLOCK:-}" ]; then
    # Only the program runs on the fixed clock: the wineserver started by setup.sh keeps
    # real time. Preloaded, not wrapped: the process started here is the program itself,
    # so ending it ends the program.
    clock=$build/tests/wall_clock.so
    [ -e "$clock" ] || { echo "run.sh: $clock is missing; build the tree" >&2; exit 125; }
    # A Wine that starts through a script of ours (tests/i386) takes it as TESSAVRO_PRELOAD,
    # so that none of the host's commands on the way tries to load it.
    case $TESSAVRO_WINE in
    /usr/lib/wine/*) export LD_PRELOAD=$clock${LD_PRELOAD:+:$LD_PRELOAD} ;;
    *) export TESSAVRO_PRELOAD=$clock ;;
    esac
fi
exec "$TESSAVRO_WINE" "$@"
