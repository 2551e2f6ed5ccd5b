#!/usr/bin/env bash
# Builds the release twice, in two fresh folders of different paths, with a different time
# zone and locale, and checks that all three files come out byte for byte the same, that
# SHA256SUMS verifies, that neither build folder's path got into the program, that the
# program is the shipped 32-bit one and that the readme is what Notepad reads right.
set -euo pipefail
cd "$(dirname "$0")/.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Different lengths and depths, so that a leaked path would also shift what follows it.
first=$tmp/a
second=$tmp/a-much-longer-folder/and/deeper
mkdir -p "$first" "$second"
unset SOURCE_DATE_EPOCH
TMPDIR=$first TZ=UTC LC_ALL=C scripts/release "$first/dist" >/dev/null
TMPDIR=$second TZ=Asia/Tokyo LC_ALL=C.UTF-8 scripts/release "$second/dist" >/dev/null

for f in tessavro.exe readme.txt SHA256SUMS; do
  cmp "$first/dist/$f" "$second/dist/$f" || fail "$f differs between the two builds"
done
[ "$(ls -A "$first/dist" | LC_ALL=C sort | tr '\n' ' ')" = "SHA256SUMS readme.txt tessavro.exe " ] ||
  fail "the release holds other files: $(ls -A "$first/dist")"
(cd "$first/dist" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(cut -d' ' -f3 "$first/dist/SHA256SUMS" | tr '\n' ' ')" = "tessavro.exe readme.txt " ] ||
  fail "SHA256SUMS does not list exactly the program and the readme"

# Each build ran under its own TMPDIR; neither folder may appear in the program, in
# either of the encodings Windows programs hold text in.
python3 - "$first/dist/tessavro.exe" "$first" "$second" <<'EOF' || fail "a build path is in the program"
import sys
data = open(sys.argv[1], "rb").read()
leaked = False
for path in sys.argv[2:]:
    for needle in (path.encode(), path.encode("utf-16-le"), b"tessavro-release."):
        if needle in data:
            print(f"found {needle!r}")
            leaked = True
sys.exit(1 if leaked else 0)
EOF

python3 - "$first/dist/readme.txt" <<'EOF' || fail "the readme is not UTF-8 with BOM and CRLF"
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\xef\xbb\xbf"), "no UTF-8 BOM"
assert data.count(b"\n") == data.count(b"\r\n") > 10, "line ends are not all CRLF"
assert data.count(b"\r") == data.count(b"\r\n"), "a stray carriage return"
assert data.endswith(b"\r\n"), "the last line has no line end"
text = data[3:].decode("utf-8")
for needed in ("数字を変える", "tessavro.exe", "レジストリ", "インストール"):
    assert needed in text, f"the readme does not mention {needed}"
EOF

# The released file is the shipped program: the byte-level checks of the committed
# sources, which are the ones the release was built from.
git archive HEAD tests/test_pe.py res | tar -x -C "$tmp"
/usr/bin/python3 "$tmp/tests/test_pe.py" "$first/dist/tessavro.exe" x86 >"$tmp/pe.log" 2>&1 ||
  { cat "$tmp/pe.log"; fail "the released program fails its byte-level checks"; }

# A folder that holds anything but an earlier release is left alone.
mkdir "$tmp/busy" && touch "$tmp/busy/keep.txt"
if scripts/release "$tmp/busy" >/dev/null 2>&1 || [ ! -e "$tmp/busy/keep.txt" ] || [ -e "$tmp/busy/tessavro.exe" ]; then
  fail "the release wrote into a folder that holds other files"
fi

if [ $failures -ne 0 ]; then
  echo "release: $failures failed"
  exit 1
fi
echo "release: the same bytes from both builds; tessavro.exe is $(stat -c %s "$first/dist/tessavro.exe") bytes"
grep tessavro.exe "$first/dist/SHA256SUMS"
