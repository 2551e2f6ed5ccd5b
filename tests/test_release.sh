#!/usr/bin/env bash
# Checks a release: that it is reproducible, and right. Built in a fresh folder at another
# path, in another time zone and locale, its program and page must be byte for byte those
# of this tree's own builds (build/i686, build/wasm) when the tree is clean, so that what
# ships is what the other tests tested; when the tree holds uncommitted changes, which the
# release (built from HEAD) leaves out, a second release build at yet another path stands
# in for the tree's, and every file, the zip included, must come out the same. Then: that
# SHA256SUMS verifies and covers the program and the zip; that the zip holds exactly the
# program, the page, the readme and the licence; that no build folder's path got into the
# program or the page; that the page fetches nothing; that the program is the shipped
# 32-bit one; and that the readme and the licence are what Notepad reads right and say
# what they must. The build goes where an earlier release lies, which it replaces; a
# folder that holds anything else is refused.
set -euo pipefail
cd "$(dirname "$0")/.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(Tessavro VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
zip=tessavro-$version-win32.zip
files=(tessavro.exe tessavro-picks.html readme.txt LICENSE.txt "$zip" SHA256SUMS)

# Different lengths and depths, so that a leaked path would also shift what follows it.
first=$tmp/a-much-longer-folder/and/deeper
second=$tmp/b
mkdir -p "$first" "$second"
unset SOURCE_DATE_EPOCH
# A folder that holds anything but an earlier release is left alone (refused before
# anything is built).
mkdir "$tmp/busy" && touch "$tmp/busy/keep.txt"
if scripts/release "$tmp/busy" >/dev/null 2>&1 || [ ! -e "$tmp/busy/keep.txt" ] || [ -e "$tmp/busy/tessavro.exe" ]; then
  fail "the release wrote into a folder that holds other files"
fi
# The build goes into a folder that holds an earlier release, of another version too,
# which it must replace.
mkdir -p "$first/dist"
for f in tessavro.exe readme.txt SHA256SUMS tessavro-0.9.0-win32.zip; do echo earlier >"$first/dist/$f"; done
TMPDIR=$first TZ=Asia/Tokyo LC_ALL=C.UTF-8 scripts/release "$first/dist" >/dev/null ||
  fail "the release did not write over an earlier one"
# ls, not find: the names are compared with the release's own, so a name that ls would
# mangle fails the comparison, as any name not in the release must.
# shellcheck disable=SC2012
[ "$(ls -A "$first/dist" | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt SHA256SUMS readme.txt $zip tessavro-picks.html tessavro.exe " ] ||
  fail "an earlier release was not replaced, or the release holds other files: $(ls -A "$first/dist")"

if [ -z "$(git status --porcelain)" ]; then
  for built in build/i686/app/tessavro.exe build/wasm/page/tessavro-picks.html; do
    [ -e "$built" ] || { fail "no $built: build the tree first"; continue; }
    cmp "$built" "$first/dist/$(basename "$built")" || fail "the release's $(basename "$built") is not the tree's $built"
  done
else
  echo "release: the tree has uncommitted changes: a second release build stands in for its own"
  TMPDIR=$second TZ=UTC LC_ALL=C scripts/release "$second/dist" >/dev/null
  for f in "${files[@]}"; do
    cmp "$first/dist/$f" "$second/dist/$f" || fail "$f differs between the two builds"
  done
fi
(cd "$first/dist" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(cut -d' ' -f3 "$first/dist/SHA256SUMS" | tr '\n' ' ')" = "tessavro.exe tessavro-picks.html readme.txt LICENSE.txt $zip " ] ||
  fail "SHA256SUMS does not list exactly the program, the page, the readme, the licence and the zip"

# The zip, read back: the four files in order, the same bytes as those beside it, the
# commit's time and fixed attributes.
python3 - "$first/dist" "$zip" "$(git show -s --format=%ct HEAD)" <<'EOF' || fail "the zip is not as it should be"
import os, sys, time, zipfile
dist, name, stamp = sys.argv[1:]
with zipfile.ZipFile(os.path.join(dist, name)) as archive:
    assert archive.testzip() is None, "a file in the zip fails its CRC"
    entries = archive.infolist()
    assert [e.filename for e in entries] == ["tessavro.exe", "tessavro-picks.html", "readme.txt", "LICENSE.txt"], [e.filename for e in entries]
    # The zip's clock counts in two seconds.
    when = list(time.gmtime(int(stamp))[:6])
    when[5] -= when[5] % 2
    for entry in entries:
        assert archive.read(entry) == open(os.path.join(dist, entry.filename), "rb").read(), entry.filename
        assert list(entry.date_time) == when, (entry.filename, entry.date_time, when)
        assert entry.external_attr == 0o100644 << 16, (entry.filename, oct(entry.external_attr))
        assert entry.compress_type == zipfile.ZIP_DEFLATED, entry.filename
EOF

# Each build ran under its own TMPDIR; no such folder may appear in the program, in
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

# The page opens from disk with nothing to fetch: its policy lets in no source but its own
# inline script, style and module, and nothing in it names a place to load from.
python3 - "$first/dist/tessavro-picks.html" "$first" "$second" <<'EOF' || fail "the page is not self-contained"
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page)
assert policy and policy[1].startswith("default-src 'none';"), "no policy that denies by default"
assert "unsafe-inline" not in policy[1] and "http" not in policy[1], policy[1]
assert not re.search(r'(src|href)="(https?:)?//', page), "the page names a source elsewhere"
for path in sys.argv[2:]:
    assert path not in page and "tessavro-release." not in page, "a build path is in the page"
EOF

# Text files for Notepad: UTF-8 (with a BOM for the Japanese readme), CRLF throughout.
python3 - "$first/dist" "$version" "$(git show -s --format=%cs HEAD)" <<'EOF' || fail "the readme or the licence is wrong"
import os, re, sys
dist, version, date = sys.argv[1:]

def windows_text(name, bom):
    data = open(os.path.join(dist, name), "rb").read()
    assert data.startswith(b"\xef\xbb\xbf") == bom, f"{name}: BOM {'missing' if bom else 'not wanted'}"
    assert data.count(b"\n") == data.count(b"\r\n") > 10, f"{name}: line ends are not all CRLF"
    assert data.count(b"\r") == data.count(b"\r\n"), f"{name}: a stray carriage return"
    assert data.endswith(b"\r\n"), f"{name}: the last line has no line end"
    return data[3 if bom else 0:].decode("utf-8").replace("\r\n", "\n")

readme = windows_text("readme.txt", bom=True)
caption = re.search(r'^CAPTION "(.*)"$', open("res/tessavro.rc", encoding="utf-8").read(), re.M)[1]
assert readme.split("\n")[0] == caption, f"the title is not the window's caption {caption}"
assert f"バージョン {version}（{date} 公開）" in readme, "no version and date"
assert "@" not in readme, "a placeholder is left"
for needed in ("数字を変える", "tessavro.exe", "LICENSE.txt", "レジストリ", "インストール", "動作環境",
               "certutil -hashfile tessavro.exe SHA256", "Get-FileHash", "SHA256SUMS", "SmartScreen",
               "「詳細情報」", "「実行」", "169,911 分の 1", "1 から 31", "MIT ライセンス",
               "tessavro-picks.html"):
    assert needed in readme, f"the readme does not mention {needed}"

licence = windows_text("LICENSE.txt", bom=False)
assert licence == open("LICENSE", encoding="utf-8").read(), "LICENSE.txt is not the LICENSE"
assert licence.startswith("MIT License\n") and "Copyright (c) 2026 the Tessavro developers\n" in licence
EOF

# The released file is the shipped program: the byte-level checks of the committed
# sources, which are the ones the release was built from.
git archive HEAD tests/test_pe.py res | tar -x -C "$tmp"
/usr/bin/python3 "$tmp/tests/test_pe.py" "$first/dist/tessavro.exe" x86 >"$tmp/pe.log" 2>&1 ||
  { cat "$tmp/pe.log"; fail "the released program fails its byte-level checks"; }

if [ $failures -ne 0 ]; then
  echo "release: $failures failed"
  exit 1
fi
echo "release: reproduced; tessavro.exe is $(stat -c %s "$first/dist/tessavro.exe") bytes," \
  "$zip $(stat -c %s "$first/dist/$zip") bytes"
grep -e tessavro.exe -e "$zip" "$first/dist/SHA256SUMS"
