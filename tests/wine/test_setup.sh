#!/bin/bash
# Usage: tests/wine/test_setup.sh BUILD_DIR
# A setup that failed must not make the next one fail. In a scratch tree that runs
# BUILD_DIR's Wine (its own prefix, X server and state), a prefix is left as wineboot
# leaves it when it fails before it has made Windows' own folders: one that Wine takes
# for made, and in which it cannot find kernel32.dll. The next setup must make a prefix
# that Wine runs in (setup.sh checks that last).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
scratch=$(realpath -m "$1/setup-test")

# A pass is noted with what it depended on: the Wine scripts, the tree's Wine and the
# packages the setup runs. While those stay the same, it is not run again.
inputs=$({ sha256sum "$here"/setup.sh "$here"/env.sh "$here"/teardown.sh "$here"/test_setup.sh "$1/tests/wine/arch"
           dpkg-query -W wine64 libwine fonts-wine xvfb locales || true; } 2>&1 | sha256sum)
stamp=$1/tests/wine/setup-again.passed
if [ "$(cat "$stamp" 2>/dev/null)" = "$inputs" ]; then
    echo "skipped: passed before with the same scripts and packages ($stamp)"
    exit 77
fi
rm -f "$stamp"

clean() {
    "$here/teardown.sh" "$scratch" 2>/dev/null || true
    rm -rf "$scratch"
}
clean
trap clean EXIT
mkdir -p "$scratch/tests/wine" "$scratch/wineprefix/drive_c/windows" "$scratch/wineprefix/dosdevices"
cp "$1/tests/wine/arch" "$scratch/tests/wine/arch"
if ! out=$(timeout 120 "$here/setup.sh" "$scratch" 2>&1); then
    echo "FAIL: the setup after a failed one failed or ran past 120 s: $out"
    exit 1
fi
echo "$inputs" >"$stamp"
echo "ok: the setup after a failed one made a prefix that Wine runs in"
