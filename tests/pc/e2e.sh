#!/bin/bash
# Usage: tests/pc/e2e.sh BUILD_DIR PICKS_TOOL [TEST_CLASS...]
# Runs the end-to-end tests on BUILD_DIR's 32-bit programs inside the emulated 32-bit PC,
# all in one boot: the dialog test, then test_program.py with the given classes, the same
# test code that the 64-bit twin runs on this machine's Wine. PICKS_TOOL is the native
# tessavro-picks, which answers the PC's questions through the share. The PC's console is shown as it runs and
# kept in BUILD_DIR/pc-console.log; the screenshot the tests take lands in BUILD_DIR.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath -- "${1:?usage: $0 BUILD_DIR PICKS_TOOL [TEST_CLASS...]}")
picks=${2:?usage: $0 BUILD_DIR PICKS_TOOL [TEST_CLASS...]}
shift 2

share=$build/pc-share
rm -rf "$share"
mkdir -p "$share/tests" "$share/build/app" "$share/build/tests/e2e" "$share/build/tests/wine" "$share/out" "$share/ask"
cp -r "$here/../wine" "$here/../e2e" "$share/tests/"
cp "$build/app/tessavro.exe" "$share/build/app/"
cp "$build"/tests/e2e/*.exe "$share/build/tests/e2e/"
cp "$build/tests/dialog_test.exe" "$share/build/tests/"
cp "$build/tests/wine/fixed_clock.so" "$share/build/tests/wine/"
cp "$here/picks-via-host.sh" "$share/tessavro-picks"
cp "$here/e2e-job.sh" "$share/job"
printf '%s\n' "$@" >"$share/classes"
# The monkey's and the waits' settings travel with the job.
env | grep -E '^TESSAVRO_(MONKEY_[A-Z]+|TIME_SCALE)=' >"$share/settings" || true

# Answers tessavro-picks questions from inside the PC (picks-via-host.sh) while it runs.
serve() {
    while :; do
        for question in "$share"/ask/*.args; do
            [ -e "$question" ] || continue
            id=${question%.args}
            code=0
            xargs -0 -a "$question" "$picks" >"$id.out" 2>"$id.err" || code=$?
            rm -f "$question"
            echo "$code" >"$id.tmp"
            mv "$id.tmp" "$id.status"
        done
        sleep 0.05
    done
}
serve &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT

status=0
"$here/run.sh" "$share" "${TESSAVRO_PC_TIMEOUT:-3000}" | tee "$build/pc-console.log" || status=$?
cp "$share"/out/* "$build/" 2>/dev/null || true
exit "$status"
