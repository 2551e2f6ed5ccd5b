#!/bin/bash
# Checks the players' page against the native tool, in each browser engine:
#   tests/page/run.sh RELEASE_DIR PICKS [ENGINE...]
# RELEASE_DIR holds tessavro-picks.html; PICKS is the native tessavro-picks; ENGINE is
# chromium, firefox or webkitgtk, all three unless named.
set -u
if [ $# -lt 2 ]; then
    echo "usage: tests/page/run.sh RELEASE_DIR PICKS [chromium|firefox|webkitgtk...]" >&2
    exit 2
fi
here=$(dirname "$0")
page="$(realpath -e "$1/tessavro-picks.html")" || exit 2
picks="$(realpath -e "$2")" || exit 2
shift 2
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium firefox webkitgtk)
axe="$here/node_modules/axe-core/axe.min.js"
[ -f "$axe" ] || { echo "no $axe: run scripts/install-deps test" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# WebKitGTK takes its language from the locale: the two it is started in.
mkdir "$work/locale"
for locale in ja_JP en_US; do
    localedef -i $locale -f UTF-8 "$work/locale/$locale.UTF-8" >"$work/localedef.log" 2>&1 ||
        { cat "$work/localedef.log" >&2; echo "localedef of $locale.UTF-8 failed" >&2; exit 2; }
done

status=0
for engine in "${engines[@]}"; do
    run=(/usr/bin/python3 "$here/test_page.py")
    # MiniBrowser will not run headless: it gets an X server of its own.
    [ "$engine" != webkitgtk ] || run=(xvfb-run -a -s "-screen 0 1400x1500x24" "${run[@]}")
    TESSAVRO_ENGINE=$engine TESSAVRO_PAGE="$page" TESSAVRO_PICKS="$picks" TESSAVRO_COUNTS="$work/$engine" \
        TESSAVRO_LOCPATH="$work/locale" TESSAVRO_AXE="$(realpath "$axe")" "${run[@]}" || status=1
    # No counts means the run broke off before its end: count that as a failure.
    read -r passed failed < "$work/$engine" || { passed=0; failed=1; status=1; }
    echo "$engine: $passed passed, $failed failed"
    [ "$failed" -eq 0 ] || status=1
done
exit $status
