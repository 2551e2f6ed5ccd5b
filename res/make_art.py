#!/usr/bin/env python3
"""Build app.ico and logo.bmp, for the program, and logo.png, logo-dark.png, icon16.png,
icon192.png and icon512.png, for the players' page, from the text pixel maps in res/art/.

Usage: python3 res/make_art.py OUTDIR [NAME...]      (every file unless named)

An art file looks like this:

    # comment lines start with '#' (header only)
    size 16 16
    colour K #000000        16 colour lines; the Nth one is palette index N
    ...
    dark K #e0e0e0          optional, after K's colour line: K on a dark background
    transparent .           icons only: this character leaves the pixel see-through
    pixels
    KKKK....KKKK....        one line per pixel row, top row first

The output is the same bytes for the same input: nothing depends on time,
locale or dictionary order.
"""

import os
import struct
import sys
import zlib

ART_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "art")
ICON_SIZES = (16, 32, 48)
LOGO_SIZE = (100, 60)
PALETTE_SIZE = 16

BI_RGB = 0
BI_RLE4 = 2
PELS_PER_METRE = 3780  # 96 dpi


class ArtError(Exception):
    pass


class Art:
    def __init__(self, width, height, palette, rows):
        self.width = width
        self.height = height
        self.palette = palette  # 16 (r, g, b) tuples
        self.rows = rows  # top row first; each pixel a palette index, or None if transparent
        self.dark_palette = None  # the palette for a dark background, where the art has one


def parse_art(text, name, size, allow_transparent):
    """Parse one art file; `size` is the (width, height) it must have."""
    lines = text.splitlines()
    palette = []
    chars = {}
    dark = {}  # palette index: its colour on a dark background
    transparent = None
    dims = None
    lineno = 0

    def fail(msg):
        raise ArtError("%s:%d: %s" % (name, lineno, msg))

    def colour(value):
        if len(value) != 7 or value[0] != "#":
            fail("colour must be #rrggbb, not %r" % value)
        try:
            return tuple(bytes.fromhex(value[1:]))
        except ValueError:
            fail("colour must be #rrggbb, not %r" % value)

    while True:
        if lineno >= len(lines):
            lineno = len(lines)
            fail("missing 'pixels' line")
        line = lines[lineno].strip()
        lineno += 1
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "pixels" and len(words) == 1:
            break
        if words[0] == "size" and len(words) == 3:
            if dims is not None:
                fail("'size' given twice")
            try:
                dims = (int(words[1]), int(words[2]))
            except ValueError:
                fail("bad size %r" % line)
            if dims != size:
                fail("size must be %d %d, not %d %d" % (size + dims))
        elif words[0] == "colour" and len(words) == 3:
            ch, value = words[1], words[2]
            if len(ch) != 1:
                fail("colour key must be one character, not %r" % ch)
            if ch in chars or ch == transparent:
                fail("character %r used twice" % ch)
            rgb = colour(value)
            if len(palette) == PALETTE_SIZE:
                fail("more than %d colours" % PALETTE_SIZE)
            chars[ch] = len(palette)
            palette.append(rgb)
        elif words[0] == "dark" and len(words) == 3:
            if words[1] not in chars:
                fail("dark colour for %r, which has no colour before it" % words[1])
            if chars[words[1]] in dark:
                fail("dark colour for %r given twice" % words[1])
            dark[chars[words[1]]] = colour(words[2])
        elif words[0] == "transparent" and len(words) == 2:
            if not allow_transparent:
                fail("this image cannot have transparent pixels")
            if transparent is not None:
                fail("'transparent' given twice")
            if len(words[1]) != 1 or words[1] in chars:
                fail("bad or reused transparent character %r" % words[1])
            transparent = words[1]
        else:
            fail("unknown line %r" % line)

    if dims is None:
        fail("missing 'size' line")
    if len(palette) != PALETTE_SIZE:
        fail("palette has %d colours, must have exactly %d" % (len(palette), PALETTE_SIZE))

    body = lines[lineno:]
    while body and not body[-1].strip():
        body.pop()
    width, height = size
    if len(body) != height:
        raise ArtError("%s: has %d pixel rows, must have %d" % (name, len(body), height))
    rows = []
    for y, line in enumerate(body):
        lineno += 1
        line = line.rstrip()
        if len(line) != width:
            fail("row %d is %d pixels wide, must be %d" % (y, len(line), width))
        row = []
        for x, ch in enumerate(line):
            if ch in chars:
                row.append(chars[ch])
            elif ch == transparent:
                row.append(None)
            else:
                fail("unknown character %r at column %d" % (ch, x))
        rows.append(row)
    art = Art(width, height, palette, rows)
    if dark:
        art.dark_palette = [dark.get(index, rgb) for index, rgb in enumerate(palette)]
    return art


def load_art(filename, size, allow_transparent):
    path = os.path.join(ART_DIR, filename)
    try:
        with open(path, encoding="ascii") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as e:
        raise ArtError("%s: cannot read: %s" % (path, e))
    return parse_art(text, path, size, allow_transparent)


def palette_bytes(palette):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in palette)


def pack_nibbles(pixels):
    """Two pixels per byte, first pixel in the high nibble; an odd tail gets a zero nibble."""
    out = bytearray()
    for i in range(0, len(pixels), 2):
        lo = pixels[i + 1] if i + 1 < len(pixels) else 0
        out.append(pixels[i] << 4 | lo)
    return bytes(out)


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


# ---- icon ----

def icon_image(art):
    """One icon image: BITMAPINFOHEADER, palette, XOR bitmap, AND mask, both bottom-up.

    The header's height counts both bitmaps (2 * h); biSizeImage is the XOR plus
    AND byte count; biClrUsed is 0, which for 4 bits per pixel means all 16.
    """
    xor = bytearray()
    mask = bytearray()
    for row in reversed(art.rows):
        xor += pad4(pack_nibbles([0 if p is None else p for p in row]))
        bits = bytearray((len(row) + 7) // 8)
        for x, p in enumerate(row):
            if p is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += pad4(bytes(bits))
    header = struct.pack("<IiiHHIIiiII", 40, art.width, 2 * art.height, 1, 4, BI_RGB,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + palette_bytes(art.palette) + bytes(xor) + bytes(mask)


def build_ico(arts):
    images = [icon_image(a) for a in arts]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for art, image in zip(arts, images):
        out += struct.pack("<BBBBHHII", art.width, art.height, PALETTE_SIZE, 0, 1, 4,
                           len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


# ---- RLE4 bitmap ----

def _pair_run(row, i):
    """Length (max 255) of the stretch from i that repeats row[i], row[i+1] alternately."""
    n = 1
    while i + n < len(row) and n < 255 and row[i + n] == row[i + (n & 1)]:
        n += 1
    return n


def _encoded(pixels):
    # An encoded run: count, then the two colours it alternates (high nibble first).
    a = pixels[0]
    b = pixels[1] if len(pixels) > 1 else a
    return bytes((len(pixels), a << 4 | b))


def _absolute_size(count):
    data = (count + 1) // 2
    return 2 + data + (data & 1)


def _absolute(pixels):
    # An absolute run: 00, count, packed pixels. Counts 0, 1 and 2 after a zero
    # byte are escape codes (end of line, end of bitmap, delta), so a run here
    # holds at least 3 pixels. Each absolute run must end on a 16-bit boundary.
    data = pack_nibbles(pixels)
    return bytes((0, len(pixels))) + data + b"\0" * (len(data) & 1)


def rle4_encode_row(row):
    """Encode one row of palette indices, without the end-of-line code.

    Finds the shortest mix of runs by working back from the row's end:
    cost[i] is the fewest bytes that encode row[i:].
    """
    n = len(row)
    cost = [0] * (n + 1)
    first = [None] * n  # (length, is_absolute) of the first run in the best encoding of row[i:]
    for i in range(n - 1, -1, -1):
        # On equal cost the longer first run wins, so there are fewer runs.
        options = [(2 + cost[i + k], -k, False) for k in range(1, _pair_run(row, i) + 1)]
        options += [(_absolute_size(k) + cost[i + k], -k, True)
                    for k in range(3, min(255, n - i) + 1)]
        cost[i], k, absolute = min(options)
        first[i] = (-k, absolute)
    out = bytearray()
    i = 0
    while i < n:
        k, absolute = first[i]
        out += (_absolute if absolute else _encoded)(row[i:i + k])
        i += k
    return bytes(out)


def rle4_encode(rows):
    """Encode rows given top row first; the bitmap is stored bottom row first.

    Every row ends with end of line (00 00) except the last, which ends with
    end of bitmap (00 01) instead.
    """
    out = bytearray()
    for k, row in enumerate(reversed(rows)):
        out += rle4_encode_row(row)
        out += b"\0\1" if k == len(rows) - 1 else b"\0\0"
    return bytes(out)


def build_bmp_rle4(width, height, palette, rows):
    data = rle4_encode(rows)
    pal = palette_bytes(palette)
    offset = 14 + 40 + len(pal)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, BI_RLE4, len(data),
                       PELS_PER_METRE, PELS_PER_METRE, len(palette), len(palette))
    return file_header + info + pal + data


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def build_png(art, palette=None):
    """A PNG of 8-bit palette indices, in the art's own palette unless given another; a
    transparent pixel takes a 17th entry, which the tRNS chunk makes see-through."""
    palette = list(palette or art.palette)
    transparent = any(None in row for row in art.rows)
    if transparent:
        palette.append((0, 0, 0))
    raw = b"".join(b"\0" + bytes(len(palette) - 1 if p is None else p for p in row) for row in art.rows)
    header = struct.pack(">IIBBBBB", art.width, art.height, 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"PLTE", palette_rgb(palette)) +
            (png_chunk(b"tRNS", b"\xff" * (len(palette) - 1) + b"\0") if transparent else b"") +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def palette_rgb(palette):
    return b"".join(bytes(colour) for colour in palette)


def scaled(art, factor):
    """The art with each pixel a square of factor × factor: a large icon that shows the
    small one's pixels as they are drawn, not smoothed."""
    rows = [[p for p in row for _ in range(factor)] for row in art.rows for _ in range(factor)]
    return Art(art.width * factor, art.height * factor, art.palette, rows)


def build_all():
    icons = dict((s, load_art("icon%d.txt" % s, (s, s), True)) for s in ICON_SIZES)
    logo = load_art("logo.txt", LOGO_SIZE, False)
    if logo.dark_palette is None:
        raise ArtError("logo.txt: no 'dark' colours, which logo-dark.png is drawn in")
    return {
        "app.ico": build_ico([icons[s] for s in ICON_SIZES]),
        "logo.bmp": build_bmp_rle4(logo.width, logo.height, logo.palette, logo.rows),
        "logo.png": build_png(logo),
        "logo-dark.png": build_png(logo, logo.dark_palette),
        "icon16.png": build_png(icons[16]),
        # The home screen's icons, of the sizes a phone asks for.
        "icon192.png": build_png(scaled(icons[48], 4)),
        "icon512.png": build_png(scaled(icons[32], 16)),
    }


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: %s OUTDIR [NAME...]\n" % argv[0])
        return 2
    try:
        outputs = build_all()
    except ArtError as e:
        sys.stderr.write("make_art: error: %s\n" % e)
        return 1
    unknown = sorted(set(argv[2:]) - set(outputs))
    if unknown:
        sys.stderr.write("make_art: no such output: %s\n" % ", ".join(unknown))
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, data in sorted(outputs.items()):
        if argv[2:] and name not in argv[2:]:
            continue
        with open(os.path.join(argv[1], name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
