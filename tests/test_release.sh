#!/usr/bin/env bash
# Checks a release: that it is reproducible, and right. Built in a fresh folder at another
# path, in another time zone and locale, its program and page must be byte for byte those
# of this tree's own builds (build/i686, build/wasm) when the tree is clean, so that what
# ships is what the other tests tested; when the tree holds uncommitted changes, which the
# release (built from HEAD) leaves out, a second release build at yet another path stands
# in for the tree's, and every file, the zip included, must come out the same. Then: that
# SHA256SUMS verifies and covers the program and the zip; that the zip holds exactly the
# program, the page and the files served beside it, the readme and the licence; that no
# build folder's path got into the program or the page's files; that the page fetches
# nothing, and its manifest and service worker name what is beside it; that the program
# is the shipped 32-bit one; and that the readme and the licence are what Notepad reads right and say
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
page=(tessavro-page.html tessavro-page.webmanifest tessavro-page-sw.js tessavro-page-192.png tessavro-page-512.png)
shipped=(tessavro.exe "${page[@]}" readme.txt LICENSE.txt)
files=("${shipped[@]}" "$zip" SHA256SUMS)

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
for f in tessavro.exe tessavro-page-sw.js readme.txt SHA256SUMS tessavro-0.9.0-win32.zip; do
  echo earlier >"$first/dist/$f"
done
TMPDIR=$first TZ=Asia/Tokyo LC_ALL=C.UTF-8 scripts/release "$first/dist" >/dev/null ||
  fail "the release did not write over an earlier one"
# ls, not find: the names are compared with the release's own, so a name that ls would
# mangle fails the comparison, as any name not in the release must.
# shellcheck disable=SC2012
[ "$(ls -A "$first/dist" | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' "${files[@]}" | LC_ALL=C sort | tr '\n' ' ')" ] ||
  fail "an earlier release was not replaced, or the release holds other files: $(ls -A "$first/dist")"

if [ -z "$(git status --porcelain)" ]; then
  for built in build/i686/app/tessavro.exe "${page[@]/#/build/wasm/page/}"; do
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
[ "$(cut -d' ' -f3 "$first/dist/SHA256SUMS" | tr '\n' ' ')" = "${shipped[*]} $zip " ] ||
  fail "SHA256SUMS does not list exactly the program, the page's files, the readme, the licence and the zip"

# The zip, the program, the page and the text files, each read back.
checks=tests/release_checks.py
python3 "$checks" zip "$first/dist" "$zip" "$(git show -s --format=%ct HEAD)" || fail "the zip is not as it should be"
python3 "$checks" program "$first/dist/tessavro.exe" "$first" "$second" || fail "a build path is in the program"
python3 "$checks" page "$first/dist/tessavro-page.html" "$first" "$second" || fail "the page is not self-contained"
python3 "$checks" home "$first/dist" "$first" "$second" || fail "the page's home screen files are not as they should be"
python3 "$checks" texts "$first/dist" "$version" "$(git show -s --format=%cs HEAD)" ||
  fail "the readme or the licence is wrong"

# The released file is the shipped program: the byte-level checks of the committed
# sources, which are the ones the release was built from.
git archive HEAD CMakeLists.txt tests/test_pe.py res | tar -x -C "$tmp"
/usr/bin/python3 "$tmp/tests/test_pe.py" "$first/dist/tessavro.exe" x86 i686-w64-mingw32-g++ >"$tmp/pe.log" 2>&1 ||
  { cat "$tmp/pe.log"; fail "the released program fails its byte-level checks"; }

if [ $failures -ne 0 ]; then
  echo "release: $failures failed"
  exit 1
fi
echo "release: reproduced; tessavro.exe is $(stat -c %s "$first/dist/tessavro.exe") bytes," \
  "$zip $(stat -c %s "$first/dist/$zip") bytes"
grep -e tessavro.exe -e "$zip" "$first/dist/SHA256SUMS"
