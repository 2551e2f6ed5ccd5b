#!/usr/bin/python3
"""The release test's checks of what a release wrote:
    release_checks.py zip DIST ZIP STAMP          the zip, read back
    release_checks.py program EXE PATH...         no build folder named in the program
    release_checks.py page HTML PATH...           the page self-contained, no build folder in it
    release_checks.py home DIST PATH...           the manifest, icons and service worker beside it
    release_checks.py texts DIST VERSION DATE     the readme and the licence as Notepad reads them
Each exits 1 saying what is wrong."""
import hashlib
import json
import os
import re
import struct
import sys
import time
import zipfile


def read(path):
    with open(path, "rb") as source:
        return source.read()


def check_zip(dist, name, stamp):
    """The eight files in order, the same bytes as those beside it, the commit's time and
    fixed attributes."""
    with zipfile.ZipFile(os.path.join(dist, name)) as archive:
        assert archive.testzip() is None, "a file in the zip fails its CRC"
        entries = archive.infolist()
        names = [e.filename for e in entries]
        assert names == ["tessavro.exe", "tessavro-page.html", "tessavro-page.webmanifest", "tessavro-page-sw.js",
                         "tessavro-page-192.png", "tessavro-page-512.png", "readme.txt", "LICENSE.txt"], names
        # The zip's clock counts in two seconds.
        when = list(time.gmtime(int(stamp))[:6])
        when[5] -= when[5] % 2
        for entry in entries:
            assert archive.read(entry) == read(os.path.join(dist, entry.filename)), entry.filename
            assert list(entry.date_time) == when, (entry.filename, entry.date_time, when)
            assert entry.external_attr == 0o100644 << 16, (entry.filename, oct(entry.external_attr))
            assert entry.compress_type == zipfile.ZIP_DEFLATED, entry.filename


def check_program(exe, *paths):
    """Each build ran under its own TMPDIR; no such folder may appear in the program, in
    either of the encodings Windows programs hold text in."""
    data = read(exe)
    leaked = [needle for path in paths for needle in (path.encode(), path.encode("utf-16-le"), b"tessavro-release.")
              if needle in data]
    assert not leaked, f"found {leaked}"


def check_page(html, *paths):
    """The page opens from disk with nothing to fetch: its policy lets in no source but its
    own inline script, style and module, and nothing in it names a place to load from."""
    with open(html, encoding="utf-8") as source:
        page = source.read()
    policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page)
    assert policy and policy[1].startswith("default-src 'none';"), "no policy that denies by default"
    assert "unsafe-inline" not in policy[1] and "http" not in policy[1], policy[1]
    assert not re.search(r'(src|href)="(https?:)?//', page), "the page names a source elsewhere"
    for path in paths:
        assert path not in page and "tessavro-release." not in page, "a build path is in the page"


def check_home(dist, *paths):
    """What a server hands out beside the page: a manifest in Japanese that opens the page
    as an app, its icons square PNGs of the sizes it says, and a service worker that keeps
    the page, the manifest and the icons in a cache named by a hash of their bytes; none
    naming a build folder."""
    with open(os.path.join(dist, "tessavro-page.webmanifest"), encoding="utf-8") as source:
        manifest = json.load(source)
    assert [manifest.get(key) for key in ("name", "lang", "start_url", "display")] == \
        ["Tessavro", "ja", "tessavro-page.html", "standalone"], manifest
    assert re.search("[\u3040-\u30ff]", manifest["description"]), "the description is not in Japanese"
    sizes = []
    for icon in manifest["icons"]:
        png = read(os.path.join(dist, icon["src"]))
        assert png.startswith(b"\x89PNG\r\n\x1a\n") and icon["type"] == "image/png", icon
        side = "%dx%d" % struct.unpack(">II", png[16:24])
        assert side == icon["sizes"], (icon, side)
        sizes.append(side)
    assert sorted(sizes) == ["192x192", "512x512"], sizes
    with open(os.path.join(dist, "tessavro-page-sw.js"), encoding="utf-8") as source:
        worker = source.read()
    cache = re.search(r'^const cacheName = "tessavro-page-([0-9a-f]{16})";$', worker, re.M)
    kept = re.search(r'^const kept = "([^"]*)"\.split', worker, re.M)
    assert cache and kept, "the worker names no cache or nothing it keeps"
    names = kept[1].split(" ")
    assert sorted(names) == sorted(["tessavro-page.html", "tessavro-page.webmanifest"] +
                                   [icon["src"] for icon in manifest["icons"]]), names
    content = hashlib.sha256(b"".join(read(os.path.join(dist, name)) for name in names)).hexdigest()[:16]
    assert cache[1] == content, f"the cache {cache[1]} is not named by what it keeps ({content})"
    for path in paths:
        assert path not in worker + json.dumps(manifest, ensure_ascii=False), "a build path is in a home file"


def windows_text(dist, name, bom):
    data = read(os.path.join(dist, name))
    assert data.startswith(b"\xef\xbb\xbf") == bom, f"{name}: BOM {'missing' if bom else 'not wanted'}"
    assert data.count(b"\n") == data.count(b"\r\n") > 10, f"{name}: line ends are not all CRLF"
    assert data.count(b"\r") == data.count(b"\r\n"), f"{name}: a stray carriage return"
    assert data.endswith(b"\r\n"), f"{name}: the last line has no line end"
    return data[3 if bom else 0:].decode("utf-8").replace("\r\n", "\n")


def check_texts(dist, version, date):
    """UTF-8 (with a BOM for the Japanese readme), CRLF throughout, and what each must say."""
    readme = windows_text(dist, "readme.txt", bom=True)
    with open("res/tessavro.rc", encoding="utf-8") as script:
        caption = re.search(r'^CAPTION "(.*)"$', script.read(), re.M)[1]
    assert readme.split("\n")[0] == caption, f"the title is not the window's caption {caption}"
    assert f"バージョン {version}（{date} 公開）" in readme, "no version and date"
    assert "@" not in readme, "a placeholder is left"
    for needed in ("数字を変える", "tessavro.exe", "LICENSE.txt", "レジストリ", "インストール", "動作環境",
                   "certutil -hashfile tessavro.exe SHA256", "Get-FileHash", "SHA256SUMS", "SmartScreen",
                   "「詳細情報」", "「実行」", "169,911 分の 1", "1 から 31", "MIT ライセンス",
                   "tessavro-page.html", "tessavro-page.webmanifest", "ホーム画面"):
        assert needed in readme, f"the readme does not mention {needed}"
    licence = windows_text(dist, "LICENSE.txt", bom=False)
    with open("LICENSE", encoding="utf-8") as source:
        assert licence == source.read(), "LICENSE.txt is not the LICENSE"
    assert licence.startswith("MIT License\n") and "Copyright (c) 2026 the Tessavro developers\n" in licence


CHECKS = {"zip": check_zip, "program": check_program, "page": check_page, "home": check_home, "texts": check_texts}

if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in CHECKS:
        sys.exit(__doc__)
    try:
        CHECKS[sys.argv[1]](*sys.argv[2:])
    except AssertionError as error:
        sys.exit(f"release_checks.py {sys.argv[1]}: {error}")
