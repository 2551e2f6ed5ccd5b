#!/bin/bash
# tessavro-picks inside the emulated PC, which cannot run the host's build of it: the
# arguments go to the host through the share (tests/pc/e2e.sh answers), and the host's
# own tessavro-picks answers, so both programs are held to the same oracle.
set -euo pipefail
ask=/mnt/host/ask
id=$$.$RANDOM
printf '%s\0' "$@" >"$ask/$id.tmp"
mv "$ask/$id.tmp" "$ask/$id.args"
for _ in $(seq 1200); do
    [ -e "$ask/$id.status" ] && break
    sleep 0.05
done
[ -e "$ask/$id.status" ] || { echo "tessavro-picks: the host did not answer in 60 s" >&2; exit 125; }
cat "$ask/$id.out"
cat "$ask/$id.err" >&2
status=$(cat "$ask/$id.status")
rm -f "$ask/$id".*
exit "$status"
