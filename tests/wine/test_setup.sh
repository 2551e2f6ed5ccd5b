#!/bin/bash
# Usage: tests/wine/test_setup.sh BUILD_DIR
# A setup that failed or was stopped must not make the next one fail: each case leaves a
# prefix as such a setup would, in a scratch tree of BUILD_DIR's kind (its own prefix, X
# server and state), and the next setup must make a prefix that Wine runs in.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
scratch=$(realpath -m "$1/setup-test")
scale=${TESSAVRO_TIME_SCALE:-1}

fresh() {  # a new scratch tree that runs the same Wine as BUILD_DIR
    "$here/teardown.sh" "$scratch" 2>/dev/null || true
    rm -rf "$scratch"
    mkdir -p "$scratch/tests/wine"
    cp "$1/tests/wine/arch" "$scratch/tests/wine/arch"
}
# What wineboot leaves when it fails before it has made Windows' own folder: a prefix
# that Wine takes for made, and whose kernel32.dll it cannot find.
left_empty() {
    mkdir -p "$scratch/wineprefix/drive_c/windows" "$scratch/wineprefix/dosdevices"
}
# A setup ended by force while wineboot writes the prefix.
stopped_midway() {
    setsid "$here/setup.sh" "$scratch" >/dev/null 2>&1 &
    local setup=$! waited=0
    until [ -e "$scratch/wineprefix/drive_c/windows/system32" ]; do
        kill -0 "$setup" 2>/dev/null || { echo "the setup to stop ended first"; return 1; }
        ((waited++ < 600 * scale)) || { echo "no prefix appeared in $((60 * scale)) s"; return 1; }
        sleep 0.1
    done
    kill -KILL -- -"$setup"
    wait "$setup" 2>/dev/null || true
}

status=0
for case in left_empty stopped_midway; do
    fresh "$1"
    if ! $case; then
        echo "FAIL $case: could not make the case"
        status=1
        continue
    fi
    if out=$(timeout $((120 * scale)) "$here/setup.sh" "$scratch" 2>&1); then
        echo "ok $case"
    else
        echo "FAIL $case: the next setup failed: $out"
        status=1
    fi
done
"$here/teardown.sh" "$scratch" 2>/dev/null || true
rm -rf "$scratch"
exit $status
