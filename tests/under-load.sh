#!/bin/bash
# Usage: tests/under-load.sh COMMAND [ARGS...]
# Runs COMMAND while two busy loops of its own compete with it for both cores, to show
# that the tests wait on evidence rather than on time. The loops end with the command,
# and on their own after TESSAVRO_LOAD_SECONDS (3600) whatever happens.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
seconds=${TESSAVRO_LOAD_SECONDS:-3600}
loops=()
for _ in 1 2; do
    timeout "$seconds" bash -c 'while :; do :; done' &
    loops+=($!)
done
trap 'kill "${loops[@]}" 2>/dev/null || true' EXIT
"$@"
