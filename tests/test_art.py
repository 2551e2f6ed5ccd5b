#!/usr/bin/env python3
"""Checks res/make_art.py: file layouts, and every pixel as ImageMagick decodes it.

Run: python3 tests/test_art.py   (needs ImageMagick's `convert`; fails without it)
"""

import collections
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "res")
SCRIPT = os.path.join(RES, "make_art.py")
sys.path.insert(0, RES)
sys.dont_write_bytecode = True  # keep res/ free of __pycache__
import make_art  # noqa: E402

ICON_SIZES = (16, 32, 48)


def imagemagick_raw(source, channels):
    """Decode `source` (a file name, optionally with [frame]) to 8-bit raw rgb or rgba bytes."""
    convert = shutil.which("convert")
    if convert is None:
        raise AssertionError("ImageMagick 'convert' is not installed; these checks need it")
    fmt = "rgba" if channels == 4 else "rgb"
    proc = subprocess.run([convert, source, "-depth", "8", fmt + ":-"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise AssertionError("convert failed on %s: %s" % (source, proc.stderr.decode(errors="replace")))
    data = proc.stdout
    return [tuple(data[i:i + channels]) for i in range(0, len(data), channels)]


def read_art_file(path, dark=False):
    """A separate, minimal reader of the art text: (width, height, {char: rgb}, transparent char, rows);
    with dark, the colours are those for a dark background, where the art gives one."""
    with open(path) as f:
        lines = f.read().splitlines()
    colours, dark_colours, transparent, size = {}, {}, None, None
    i = 0
    while lines[i].strip() != "pixels":
        words = lines[i].split()
        if words and words[0] == "size":
            size = (int(words[1]), int(words[2]))
        elif words and words[0] in ("colour", "dark"):
            (colours if words[0] == "colour" else dark_colours)[words[1]] = tuple(bytes.fromhex(words[2][1:]))
        elif words and words[0] == "transparent":
            transparent = words[1]
        i += 1
    rows = [line.rstrip() for line in lines[i + 1:] if line.strip()]
    if dark:
        colours.update(dark_colours)
    return size[0], size[1], colours, transparent, rows


def contrast(a, b):
    """The WCAG contrast ratio of two (r, g, b) colours."""
    def luminance(rgb):
        linear = [c / 255 / 12.92 if c / 255 <= 0.03928 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def parse_rle4_strictly(data, width, height, seen=None):
    """Walk a BI_RLE4 stream, refusing anything a picky decoder might reject.

    Every run must stay inside its row, every row must be filled exactly and end
    with 00 00, except the last, which must end with 00 01 and nothing after it.
    No deltas, no absolute runs shorter than 3. Returns rows top row first, and
    adds the kinds of run met to the set `seen`.
    """
    seen = set() if seen is None else seen
    rows = []
    pos = 0
    for y in range(height):
        row = []
        while True:
            count, second = data[pos], data[pos + 1]
            pos += 2
            if count:
                pixels = [second >> 4, second & 15] * ((count + 1) // 2)
                row += pixels[:count]
                if count < 3:
                    seen.add("encoded %d" % count)
                elif second >> 4 != second & 15:
                    seen.add("encoded alternating")
                if count == 255:
                    seen.add("encoded 255")
            elif second in (0, 1):
                want = 1 if y == height - 1 else 0
                if second != want:
                    raise AssertionError("row %d ends with 00 %02x, expected 00 %02x" % (y, second, want))
                break
            elif second == 2:
                raise AssertionError("unexpected delta escape in row %d" % y)
            else:
                nbytes = (second + 1) // 2
                packed = data[pos:pos + nbytes]
                pixels = [n for b in packed for n in (b >> 4, b & 15)]
                row += pixels[:second]
                pos += nbytes + (nbytes & 1)
                seen.add("absolute, padded" if nbytes & 1 else "absolute")
                if second & 1:
                    seen.add("absolute, odd count")
            if len(row) > width:
                raise AssertionError("row %d runs past its width: %d > %d" % (y, len(row), width))
        if len(row) != width:
            raise AssertionError("row %d has %d pixels, expected %d" % (y, len(row), width))
        rows.append(row)
    if pos != len(data):
        raise AssertionError("%d bytes after end of bitmap" % (len(data) - pos))
    rows.reverse()
    return rows


def run_make_art(outdir, *names, script=SCRIPT):
    return subprocess.run([sys.executable, script, outdir, *names],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


class BuiltFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.outputs = []
        for run in ("a", "b"):
            out = os.path.join(cls.tmp, run)
            proc = run_make_art(out)
            if proc.returncode != 0:
                raise AssertionError("make_art.py failed: %s" % proc.stderr.decode())
            cls.outputs.append(out)
        with open(os.path.join(cls.outputs[0], "app.ico"), "rb") as f:
            cls.ico = f.read()
        with open(os.path.join(cls.outputs[0], "logo.bmp"), "rb") as f:
            cls.bmp = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_two_runs_write_identical_bytes(self):
        names = sorted(os.listdir(self.outputs[0]))
        self.assertEqual(names, ["app.ico", "icon16.png", "icon192.png", "icon512.png", "logo-dark.png", "logo.bmp",
                                 "logo.png"])
        self.assertEqual(sorted(os.listdir(self.outputs[1])), names)
        for name in names:
            with open(os.path.join(self.outputs[0], name), "rb") as a, \
                    open(os.path.join(self.outputs[1], name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_ico_directory_and_image_headers(self):
        ico = self.ico
        self.assertEqual(struct.unpack_from("<HHH", ico, 0), (0, 1, 3))
        expected_bytes = {16: 296, 32: 744, 48: 1640}
        next_offset = 6 + 3 * 16
        for i, size in enumerate(ICON_SIZES):
            with self.subTest(size=size):
                w, h, colours, reserved, planes, bits, nbytes, offset = \
                    struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
                self.assertEqual((w, h, colours, reserved, planes, bits), (size, size, 16, 0, 1, 4))
                self.assertEqual(nbytes, expected_bytes[size])
                self.assertEqual(offset, next_offset)
                next_offset += nbytes
                header = struct.unpack_from("<IiiHHIIiiII", ico, offset)
                xor_and = nbytes - 40 - 64
                self.assertEqual(header, (40, size, 2 * size, 1, 4, 0, xor_and, 0, 0, 0, 0))
                row_xor = (size * 4 + 31) // 32 * 4
                row_and = (size + 31) // 32 * 4
                self.assertEqual(xor_and, size * (row_xor + row_and))
        self.assertEqual(len(ico), next_offset)

    def test_bmp_headers(self):
        bmp = self.bmp
        magic, file_size, r1, r2, bits_offset = struct.unpack_from("<2sIHHI", bmp, 0)
        self.assertEqual((magic, file_size, r1, r2, bits_offset), (b"BM", len(bmp), 0, 0, 14 + 40 + 64))
        info = struct.unpack_from("<IiiHHIIiiII", bmp, 14)
        data_len = len(bmp) - bits_offset
        self.assertEqual(info, (40, 100, 60, 1, 4, 2, data_len, 3780, 3780, 16, 16))
        # The stream must also be one a strict reader accepts, not just ImageMagick.
        parse_rle4_strictly(bmp[bits_offset:], 100, 60)

    def test_logo_pixels_as_imagemagick_decodes_them(self):
        w, h, colours, _, rows = read_art_file(os.path.join(RES, "art", "logo.txt"))
        self.assertEqual((w, h, len(colours)), (100, 60, 16))
        pixels = imagemagick_raw(os.path.join(self.outputs[0], "logo.bmp"), 3)
        self.assertEqual(len(pixels), w * h)
        for y in range(h):
            got = pixels[y * w:(y + 1) * w]
            self.assertEqual(got, [colours[c] for c in rows[y]], "logo row %d" % y)

    def test_page_pngs_as_imagemagick_decodes_them(self):
        # The players' page shows the program's logo, in light and dark mode, and as its
        # own icon the 16-pixel one; its home screen, the larger icons, each pixel a square.
        # (file, art, in the dark colours, pixels a square of)
        cases = [
            ("logo.png", "logo.txt", False, 1),
            ("logo-dark.png", "logo.txt", True, 1),
            ("icon16.png", "icon16.txt", False, 1),
            ("icon192.png", "icon48.txt", False, 4),
            ("icon512.png", "icon32.txt", False, 16),
        ]
        for name, art, dark, factor in cases:
            with self.subTest(name):
                w, h, colours, transparent, rows = read_art_file(os.path.join(RES, "art", art), dark)
                pixels = imagemagick_raw(os.path.join(self.outputs[0], name), 4)
                self.assertEqual(len(pixels), w * h * factor * factor)
                for y in range(h * factor):
                    want = [None if c == transparent else colours[c] + (255,) for c in rows[y // factor]
                            for _ in range(factor)]
                    got = [None if p[3] == 0 else p for p in pixels[y * w * factor:(y + 1) * w * factor]]
                    self.assertEqual(got, want, "%s row %d" % (name, y))

    def test_the_logos_title_reads_on_its_background(self):
        # The title is the logo's top half's most used colour but for the background (its
        # corner); against that, at least 4.5:1 in light and in dark mode alike.
        for dark in (False, True):
            with self.subTest(dark=dark):
                _, h, colours, _, rows = read_art_file(os.path.join(RES, "art", "logo.txt"), dark)
                background = rows[0][0]
                used = collections.Counter(c for row in rows[:h // 2] for c in row if c != background)
                title = used.most_common(1)[0][0]
                self.assertGreaterEqual(contrast(colours[title], colours[background]), 4.5,
                                        "the title %r on the background %r" % (title, background))

    def test_the_dark_logo_keeps_the_balls_colours(self):
        # Only what lies on the background changes: the balls and their digits stay.
        _, h, light, _, rows = read_art_file(os.path.join(RES, "art", "logo.txt"))
        dark = read_art_file(os.path.join(RES, "art", "logo.txt"), True)[2]
        changed = {c for c in light if light[c] != dark[c]}
        balls = {c for row in rows[h // 2:] for c in row} - {rows[0][0], "-"}
        self.assertEqual(changed & balls, set())
        self.assertIn(rows[0][0], changed)

    def test_only_the_outputs_named_are_written(self):
        out = os.path.join(self.tmp, "named")
        proc = run_make_art(out, "logo.png")
        self.assertEqual(proc.returncode, 0, proc.stderr.decode())
        self.assertEqual(os.listdir(out), ["logo.png"])
        proc = run_make_art(out, "logo.gif")
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"no such output: logo.gif", proc.stderr)

    def test_icon_pixels_and_transparency_as_imagemagick_decodes_them(self):
        ico_path = os.path.join(self.outputs[0], "app.ico")
        for i, size in enumerate(ICON_SIZES):
            with self.subTest(size=size):
                w, h, colours, transparent, rows = \
                    read_art_file(os.path.join(RES, "art", "icon%d.txt" % size))
                self.assertEqual((w, h, len(colours)), (size, size, 16))
                self.assertTrue(any(transparent in r for r in rows), "icon has no transparent corner")
                pixels = imagemagick_raw("%s[%d]" % (ico_path, i), 4)
                self.assertEqual(len(pixels), size * size)
                for y in range(size):
                    want = []
                    for c in rows[y]:
                        if c == transparent:
                            want.append(None)
                        else:
                            want.append(colours[c] + (255,))
                    got = [None if p[3] == 0 else p for p in pixels[y * size:(y + 1) * size]]
                    self.assertEqual(got, want, "icon %d row %d" % (size, y))


def _rand_rows(seed, width, height, choices):
    rng = random.Random(seed)
    return [[rng.choice(choices) for _ in range(width)] for _ in range(height)]


def _runny_rows(seed, width, height):
    """Random rows made of short runs, single pixels and two-colour alternations."""
    rng = random.Random(seed)
    rows = []
    for _ in range(height):
        row = []
        while len(row) < width:
            kind = rng.randrange(3)
            n = rng.choice((1, 2, 3, 4, 5, 7, 300))
            a, b = rng.randrange(16), rng.randrange(16)
            if kind == 0:
                row += [a] * n
            elif kind == 1:
                row += [a, b] * n
            else:
                row += [rng.randrange(16) for _ in range(n)]
        rows.append(row[:width])
    return rows


RLE_FIXTURES = [
    ("one pixel", [[7]]),
    ("two different pixels", [[1, 2]]),
    ("every colour once, then reversed", [list(range(16)), list(range(15, -1, -1))]),
    ("solid odd width", [[4] * 7, [9] * 7]),
    ("alternating, odd width", [[1, 2] * 4 + [1]]),
    ("literal of 3 (odd count)", [[1, 2, 3]]),
    ("literal of 4", [[1, 2, 3, 4]]),
    ("literal of 5 (padded)", [[1, 2, 3, 4, 5]]),
    ("literal of 6 (padded)", [[1, 2, 3, 4, 5, 6]]),
    ("one odd pixel between runs", [[5, 5, 5, 5, 9, 5, 5, 5, 5]]),
    ("two odd pixels between runs", [[5] * 4 + [8, 9] + [5] * 4]),
    ("literal, run, literal", [[1, 2, 3, 7, 7, 7, 7, 7, 4, 5, 6]]),
    ("runs of 1, 2 and 3", [[0, 1, 1, 2, 2, 2, 3, 4, 4, 0]]),
    ("three-pixel alternation at row end", [[6, 6, 6, 6, 6, 1, 2, 1]]),
    ("rows differ, bottom-up order", [[1] * 5, [2] * 5, [3, 4, 3, 4, 3], [15] * 5]),
    ("solid row of 600", [[11] * 600]),
    ("alternation of 521", [([3, 12] * 261)[:521]]),
    ("no repeats, 255", [[(i * 7) % 16 for i in range(255)]]),
    ("no repeats, 256", [[(i * 7) % 16 for i in range(256)]]),
    ("no repeats, 257", [[(i * 7) % 16 for i in range(257)]]),
    ("no repeats, 301", [[(i * 7) % 16 for i in range(301)]]),
    ("random 16 colours 37x11", _rand_rows(1, 37, 11, range(16))),
    ("random 3 colours 301x4", _rand_rows(2, 301, 4, (0, 8, 15))),
    ("random runs and alternations 523x6", _runny_rows(3, 523, 6)),
]

# Distinct colours so a decoded pixel maps back to exactly one index.
FIXTURE_PALETTE = [(i * 16, 255 - i * 15, (i * 97) % 256) for i in range(16)]


class Rle4EncoderTest(unittest.TestCase):
    def test_fixtures_decode_back_exactly(self):
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp)
        seen = set()
        for n, (name, rows) in enumerate(RLE_FIXTURES):
            with self.subTest(name):
                width, height = len(rows[0]), len(rows)
                bmp = make_art.build_bmp_rle4(width, height, FIXTURE_PALETTE, rows)
                data = bmp[14 + 40 + 64:]
                self.assertEqual(struct.unpack_from("<I", bmp, 14 + 20)[0], len(data))
                self.assertEqual(parse_rle4_strictly(data, width, height, seen), rows)
                path = os.path.join(tmp, "f%d.bmp" % n)
                with open(path, "wb") as f:
                    f.write(bmp)
                pixels = imagemagick_raw(path, 3)
                self.assertEqual(len(pixels), width * height)
                index_of = {rgb: i for i, rgb in enumerate(FIXTURE_PALETTE)}
                got = [index_of.get(p) for p in pixels]
                want = [p for row in rows for p in row]
                self.assertEqual(got, want)
        # The table is only worth something while it still reaches every kind of run.
        kinds = {"encoded 1", "encoded 2", "encoded alternating", "encoded 255",
                 "absolute", "absolute, padded", "absolute, odd count"}
        self.assertEqual(kinds - seen, set())

    def test_repeats_are_stored_as_encoded_runs(self):
        # (row, most bytes the row may take, end-of-line code excluded)
        cases = [
            ([5] * 100, 2),
            ([5] * 255, 2),
            ([5] * 256, 4),
            ([1, 14] * 50, 2),
            ([0] * 40 + [1, 2, 3, 4, 5, 6] + [0] * 40, 2 + 6 + 2),
        ]
        for row, limit in cases:
            with self.subTest(row=row[:8], length=len(row)):
                self.assertLessEqual(len(make_art.rle4_encode_row(row)), limit)


VALID_ICON = """# tiny
size 2 2
colour a #000000
colour b #111111
colour c #222222
colour d #333333
colour e #444444
colour f #555555
colour g #666666
colour h #777777
colour i #888888
colour j #999999
colour k #aaaaaa
colour l #bbbbbb
colour m #cccccc
colour n #dddddd
colour o #eeeeee
colour p #ffffff
transparent .
pixels
a.
pb
"""


class SourceValidationTest(unittest.TestCase):
    def test_valid_source_is_read(self):
        art = make_art.parse_art(VALID_ICON, "t", (2, 2), True)
        self.assertEqual(art.rows, [[0, None], [15, 1]])
        self.assertEqual(art.palette[15], (255, 255, 255))
        self.assertEqual(art.palette[1], (0x11, 0x11, 0x11))
        self.assertIsNone(art.dark_palette)

    def test_dark_colours_replace_only_their_own(self):
        art = make_art.parse_art(VALID_ICON.replace("pixels", "dark p #010203\ndark b #a0b0c0\npixels"), "t",
                                 (2, 2), True)
        self.assertEqual(art.dark_palette, [art.palette[0], (0xa0, 0xb0, 0xc0)] + art.palette[2:15] + [(1, 2, 3)])
        self.assertEqual(art.palette[15], (255, 255, 255))

    def test_bad_sources_are_refused(self):
        cases = [
            ("wrong size", VALID_ICON.replace("size 2 2", "size 3 2"), (2, 2), True, "size"),
            ("15 colours", VALID_ICON.replace("colour p #ffffff\n", ""), (2, 2), True, "exactly 16"),
            ("17 colours", VALID_ICON.replace("colour p #ffffff\n", "colour p #ffffff\ncolour q #010203\n"),
             (2, 2), True, "more than 16"),
            ("repeated colour key", VALID_ICON.replace("colour p #", "colour a #"), (2, 2), True, "twice"),
            ("bad colour value", VALID_ICON.replace("#dddddd", "#ddddzz"), (2, 2), True, "#rrggbb"),
            ("unknown pixel", VALID_ICON.replace("pb\n", "pz\n"), (2, 2), True, "unknown character"),
            ("short row", VALID_ICON.replace("pb\n", "p\n"), (2, 2), True, "wide"),
            ("long row", VALID_ICON.replace("pb\n", "pbb\n"), (2, 2), True, "wide"),
            ("missing row", VALID_ICON.replace("pb\n", ""), (2, 2), True, "rows"),
            ("extra row", VALID_ICON + "aa\n", (2, 2), True, "rows"),
            ("transparency where not allowed", VALID_ICON, (2, 2), False, "transparent"),
            ("no pixels line", VALID_ICON.split("pixels")[0], (2, 2), True, "pixels"),
            ("no size line", VALID_ICON.replace("size 2 2\n", ""), (2, 2), True, "size"),
            ("dark colour before its colour", VALID_ICON.replace("colour a", "dark a #010101\ncolour a"),
             (2, 2), True, "no colour before it"),
            ("dark colour of the transparent key", VALID_ICON.replace("pixels", "dark . #010101\npixels"),
             (2, 2), True, "no colour before it"),
            ("dark colour twice", VALID_ICON.replace("pixels", "dark a #010101\ndark a #020202\npixels"),
             (2, 2), True, "twice"),
            ("bad dark colour", VALID_ICON.replace("pixels", "dark a #01010\npixels"), (2, 2), True, "#rrggbb"),
        ]
        for name, text, size, allow_transparent, message in cases:
            with self.subTest(name):
                with self.assertRaises(make_art.ArtError) as ctx:
                    make_art.parse_art(text, "t.txt", size, allow_transparent)
                self.assertIn(message, str(ctx.exception))

    def test_broken_source_stops_the_tool_with_an_error(self):
        cases = [
            ("last pixel of the last row unknown", lambda text: text[:-2] + "@\n", "'@'"),
            ("no dark colours", lambda text: "".join(line for line in text.splitlines(True)
                                                     if not line.startswith("dark ")), "no 'dark' colours"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                tmp = tempfile.mkdtemp()
                self.addCleanup(shutil.rmtree, tmp)
                shutil.copy(SCRIPT, tmp)
                shutil.copytree(os.path.join(RES, "art"), os.path.join(tmp, "art"))
                logo = os.path.join(tmp, "art", "logo.txt")
                with open(logo) as f:
                    text = f.read()
                with open(logo, "w") as f:
                    f.write(change(text))
                out = os.path.join(tmp, "out")
                proc = run_make_art(out, script=os.path.join(tmp, "make_art.py"))
                self.assertNotEqual(proc.returncode, 0)
                self.assertIn("logo.txt", proc.stderr.decode())
                self.assertIn(message, proc.stderr.decode())
                self.assertFalse(os.path.exists(os.path.join(out, "logo.bmp")))


if __name__ == "__main__":
    unittest.main()
