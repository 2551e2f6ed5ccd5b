# Runs inside the emulated PC (tests/pc/e2e.sh put it in the share as its job): the
# end-to-end tests on the 32-bit programs, in the Wine environment baked into the image.
set -uo pipefail   # the dialog test's output goes through a pipe, not the console's escapes
export TESSAVRO_WINE=/usr/lib/wine/wine WINEARCH=win32
export TESSAVRO_BUILD=/opt/tessavro
# Measured there: a launch takes 5-8 s and a click up to a second, about 6 times as long.
export TESSAVRO_TIME_SCALE=6 TESSAVRO_MONKEY_EVENTS=100000 TESSAVRO_MONKEY_SECONDS=300
set -a
. /mnt/host/settings
set +a
cp -r /mnt/host/build/. "$TESSAVRO_BUILD/"
tests=/mnt/host/tests

status=0
"$tests/wine/setup.sh" "$TESSAVRO_BUILD" || exit 1
echo "== the dialog procedure on the dialog manager (dialog_test.exe)"
"$tests/wine/run.sh" "$TESSAVRO_BUILD/tests/dialog_test.exe" | cat || status=1
echo "== the program, end to end"
# shellcheck disable=SC2046
python3 "$tests/e2e/test_program.py" "$TESSAVRO_BUILD" /mnt/host/tessavro-picks $(cat /mnt/host/classes) || status=1
cp "$TESSAVRO_BUILD"/*.png /mnt/host/out/ 2>/dev/null
"$tests/wine/teardown.sh" "$TESSAVRO_BUILD"
exit $status
