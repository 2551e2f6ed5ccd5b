#!/bin/bash
# Checks the players' page against the native tool:
#   tests/page/run.sh RELEASE_DIR PICKS
# RELEASE_DIR holds tessavro-picks.html; PICKS is the native tessavro-picks.
set -u
if [ $# -ne 2 ]; then
    echo "usage: tests/page/run.sh RELEASE_DIR PICKS" >&2
    exit 2
fi
page="$(realpath -e "$1/tessavro-picks.html")" || exit 2
picks="$(realpath -e "$2")" || exit 2
counts="$(mktemp)"
trap 'rm -f "$counts"' EXIT
TESSAVRO_PAGE="$page" TESSAVRO_PICKS="$picks" TESSAVRO_COUNTS="$counts" \
    /usr/bin/python3 "$(dirname "$0")/test_page.py"
status=$?
# No counts means the run broke off before its end: count that as a failure.
read -r passed failed < "$counts" || { passed=0; failed=1; }
echo "$passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
