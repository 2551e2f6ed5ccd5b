#!/usr/bin/env python3
"""Puts the page together into one self-contained HTML file:
    assemble.py MODULE.wasm LOGO.png ICON.png OUT.html
The module goes in gzipped and in base64, the script and the style inline, each let
in by its hash in the page's Content-Security-Policy, and the program's logo and icon
as data: addresses, which the policy lets in as images and nothing else. The same
inputs give the same bytes."""
import base64
import gzip
import hashlib
import os
import sys

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ui")


def read(name):
    with open(os.path.join(here, name), encoding="utf-8") as source:
        return source.read()


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def data_address(png_path):
    with open(png_path, "rb") as png:
        return "data:image/png;base64," + base64.b64encode(png.read()).decode()


def main(module_path, logo_path, icon_path, out_path):
    with open(module_path, "rb") as module:
        packed = gzip.compress(module.read(), compresslevel=9, mtime=0)
    style = read("page.css")
    worker = read("module.js") + read("worker.js")
    script = read("module.js") + read("words.js") + read("page.js")
    for name, text in (("the worker", worker), ("the script", script), ("the style", style)):
        if "</script" in text.lower() or "</style" in text.lower():
            sys.exit(f"assemble: {name} would end its element early")
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src data:",
        "worker-src blob:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = read("page.html")
    for key, value in (("@CSP@", csp), ("@STYLE@", style), ("@MODULE@", base64.b64encode(packed).decode()),
                       ("@WORKER@", worker), ("@SCRIPT@", script), ("@LOGO@", data_address(logo_path)),
                       ("@ICON@", data_address(icon_path))):
        if page.count(key) != 1:
            sys.exit(f"assemble: page.html must hold {key} once")
        page = page.replace(key, value)
    with open(out_path, "w", encoding="utf-8", newline="\n") as out:
        out.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: assemble.py MODULE.wasm LOGO.png ICON.png OUT.html")
    main(*sys.argv[1:])
