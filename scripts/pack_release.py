#!/usr/bin/python3
"""Writes the release's text files as Windows reads them, and its zip:
    pack_release.py SRC DIST VERSION DATE STAMP ZIP
SRC is the commit's checkout, DIST holds its tessavro.exe and the page with the files
served beside it (PAGE_FILES); the readme, the licence and the zip of them all go there too.

Notepad reads a file without a BOM in the system's code page on older Windows, which for
Japanese is CP932, and before Windows 10 1809 it shows bare LF as one long line. UTF-8 with
a BOM and CRLF line ends reads right on every Notepad; the sources stay UTF-8 with LF.
The zip holds the files in a fixed order, with the commit's time (STAMP, seconds since
1970) and fixed attributes, so that one commit gives one zip; run by Debian's own Python,
for one zlib to deflate with."""
import os
import sys
import time
import zipfile

PAGE_FILES = ("tessavro-page.html", "tessavro-page.webmanifest", "tessavro-page-sw.js", "tessavro-page-192.png",
              "tessavro-page-512.png")


def windows_text(src, name, bom):
    with open(os.path.join(src, name), "rb") as source:
        text = source.read().decode("utf-8")  # strict: a bad byte stops the release
    text = text.lstrip("\ufeff").replace("\r\n", "\n")
    if "\r" in text:
        sys.exit(f"release: stray carriage return in {name}")
    if not text.endswith("\n"):
        text += "\n"
    return (b"\xef\xbb\xbf" if bom else b"") + text.replace("\n", "\r\n").encode("utf-8")


def read(path):
    with open(path, "rb") as source:
        return source.read()


def main(src, dist, version, date, stamp, zip_name):
    readme = windows_text(src, "docs/readme-ja.txt", bom=True)
    readme = readme.replace(b"@VERSION@", version.encode()).replace(b"@DATE@", date.encode())
    if b"@" in readme:
        sys.exit("release: a placeholder is left in the readme")
    shipped = {
        "tessavro.exe": read(os.path.join(dist, "tessavro.exe")),
        **{name: read(os.path.join(dist, name)) for name in PAGE_FILES},
        "readme.txt": readme,
        "LICENSE.txt": windows_text(src, "LICENSE", bom=False),
    }
    with zipfile.ZipFile(os.path.join(dist, zip_name), "w") as archive:
        for name, data in shipped.items():
            with open(os.path.join(dist, name), "wb") as out:
                out.write(data)
            entry = zipfile.ZipInfo(name, time.gmtime(int(stamp))[:6])
            entry.create_system = 3  # Unix, so that the attributes below mean what they say
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(*sys.argv[1:])
