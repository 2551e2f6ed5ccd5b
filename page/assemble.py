#!/usr/bin/env python3
"""Puts the page together into one self-contained HTML file, and beside it what a
server of the page also hands out for a phone's home screen:

    assemble.py --module MODULE.wasm --first-pick FIRST-PICK.wasm --logo LOGO.png --logo-dark LOGO-DARK.png \\
        --icon ICON.png --home-icon ICON192.png --home-icon ICON512.png OUT.html

The module goes in gzipped and in base64, the picker's small module of its first pick
in base64, the script and the style inline, each let
in by its hash in the page's Content-Security-Policy, and the program's logo (one for
a dark background too) and icon as data: addresses, which the policy lets in as images
and nothing else. Beside OUT.html, named after it: OUT.webmanifest, the web app
manifest; OUT-SIZE.png, each home icon; and OUT-sw.js, the service worker that keeps
those and the page, in a cache named by a hash of them. The same inputs give the same
bytes."""
import argparse
import base64
import gzip
import hashlib
import json
import os
import struct
import sys

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ui")


def read(name):
    with open(os.path.join(here, name), encoding="utf-8") as source:
        return source.read()


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def data_address(png_path):
    return "data:image/png;base64," + base64.b64encode(read_bytes(png_path)).decode()


def filled(text, name, values):
    """text with each of its placeholders, which it must hold once, replaced."""
    for key, value in values.items():
        if text.count(key) != 1:
            sys.exit(f"assemble: {name} must hold {key} once")
        text = text.replace(key, value)
    return text


def square_side(png, path):
    """The width of a square PNG, from its header."""
    width, height = struct.unpack(">II", png[16:24])
    if png[:8] != b"\x89PNG\r\n\x1a\n" or width != height:
        sys.exit(f"assemble: {path} is not a square PNG")
    return width


def shipped_script(text):
    """The script as the page carries it: without its comment lines and its indents,
    which are for the reader of the source. A template literal that goes on over lines
    keeps its lines as they are."""
    lines = []
    in_template = False
    for line in text.split("\n"):
        if in_template:
            lines.append(line)
        elif not line.strip().startswith("//"):
            lines.append(line.strip())
        in_template ^= line.count("`") % 2 == 1
    if in_template:
        sys.exit("assemble: a template literal never ends")
    return "\n".join(line for line in lines if line)


def shipped_style(text):
    """The style without its comments."""
    kept = []
    while "/*" in text:
        before, _, text = text.partition("/*")
        kept.append(before)
        if "*/" not in text:
            sys.exit("assemble: a comment of the style never ends")
        text = text.partition("*/")[2]
    return "".join(kept + [text])


def manifest(page, icons):
    """The web app manifest: the page, opened as an app of its own, in Japanese."""
    return json.dumps({
        "name": "Tessavro",
        "short_name": "Tessavro",
        "description": "Tessavro と同じ計算で数字を選び、Tessavro が起動した秒から表示した数字を再現し、"
                       "ある数字が出る起動時刻を探し、各数字の出やすさを示します。",
        "lang": "ja",
        "dir": "ltr",
        "start_url": page,
        "scope": "./",
        "display": "standalone",
        "theme_color": "#b3261e",
        "background_color": "#ffffff",
        "icons": [{"src": name, "sizes": f"{side}x{side}", "type": "image/png"} for name, side in icons],
    }, ensure_ascii=False, indent=2) + "\n"


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("module", "first-pick", "logo", "logo-dark", "icon"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--home-icon", action="append", required=True, help="a square PNG (give each)")
    parser.add_argument("out", metavar="OUT.html")
    args = parser.parse_args()
    folder, page_name = os.path.split(os.path.abspath(args.out))
    stem = os.path.splitext(page_name)[0]
    names = {"@MANIFEST@": stem + ".webmanifest", "@SERVICE_WORKER@": stem + "-sw.js"}
    home_icons = {}
    for path in args.home_icon:
        png = read_bytes(path)
        home_icons[f"{stem}-{square_side(png, path)}.png"] = png

    packed = gzip.compress(read_bytes(args.module), compresslevel=9, mtime=0)
    style = shipped_style(read("page.css"))
    worker = shipped_script(read("module.js") + read("worker.js"))
    script = shipped_script(read("module.js") + read("words.js") + read("page.js") +
                            filled(read("home.js"), "home.js", names))
    for name, text in (("the worker", worker), ("the script", script), ("the style", style)):
        if "</script" in text.lower() or "</style" in text.lower():
            sys.exit(f"assemble: {name} would end its element early")
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        # Served, the page names its manifest, whose icons are fetched as the page's
        # images, and registers its service worker.
        "img-src data: 'self'",
        "manifest-src 'self'",
        "worker-src blob: 'self'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = filled(read("page.html"), "page.html", {
        "@CSP@": csp, "@STYLE@": style, "@MODULE@": base64.b64encode(packed).decode(),
        "@FIRST_PICK@": base64.b64encode(read_bytes(args.first_pick)).decode(), "@WORKER@": worker,
        "@SCRIPT@": script, "@LOGO@": data_address(args.logo), "@LOGO_DARK@": data_address(args.logo_dark),
        "@ICON@": data_address(args.icon)})

    kept = {page_name: page.encode("utf-8"),
            names["@MANIFEST@"]: manifest(page_name, [(name, square_side(png, name))
                                                      for name, png in home_icons.items()]).encode("utf-8"),
            **home_icons}
    cache = stem + "-" + hashlib.sha256(b"".join(kept.values())).hexdigest()[:16]
    service_worker = filled(read("service-worker.js"), "service-worker.js",
                            {"@CACHE@": cache, "@KEPT@": " ".join(kept)})
    for name, data in kept.items():
        write(folder, name, data)
    write(folder, names["@SERVICE_WORKER@"], service_worker.encode("utf-8"))


if __name__ == "__main__":
    main()
