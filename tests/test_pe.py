"""Checks a built tessavro.exe from its bytes: headers, imports and every resource, each
resource against what res/tessavro.rc says it is.

Usage: test_pe.py EXE x86|amd64 CXX   (CXX: the tree's compiler, which preprocesses the script)
"""
import functools
import json
import operator
import os
import re
import struct
import subprocess
import sys
import unittest

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res"))
import make_art  # noqa: E402  (reads the art sources; the checks decode independently)

EXE = ARCH = CXX = None
RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res")
RT_BITMAP, RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_MANIFEST = 2, 3, 5, 14, 24
TYPES = {"ICON": RT_GROUP_ICON, "BITMAP": RT_BITMAP, "DIALOG": RT_DIALOG, str(RT_MANIFEST): RT_MANIFEST}


def text(s):
    return s.encode("utf-16-le") + b"\0\0"


def script():
    """res/tessavro.rc as the resource compiler reads it: preprocessed as C with RC_INVOKED,
    so that windows.h and resource.h give every name its number; its statements from its
    first (LANGUAGE) on."""
    out = subprocess.run([CXX, "-E", "-P", "-xc", "-DRC_INVOKED", "-I", RES, os.path.join(RES, "tessavro.rc")],
                         capture_output=True, text=True, check=True).stdout
    lines = [line.strip() for line in out.splitlines() if line.strip()]
    return lines[next(i for i, line in enumerate(lines) if line.startswith("LANGUAGE ")):]


def number(expression):
    """An ORed set of C integer constants, as the preprocessed script writes styles."""
    return functools.reduce(operator.or_, (int(term.strip().rstrip("Ll"), 0) for term in expression.split("|")))


def fields(statement):
    """A statement's comma-separated fields: quoted text as its string, the rest as numbers."""
    return [json.loads(f) if f.startswith('"') else number(f)
            for f in (f.strip() for f in re.findall(r'"(?:[^"\\]|\\.)*"|[^,]+', statement))]


def parse_script(lines):
    """The language, the resources as {(type, id): argument}, and the one dialog's
    header and controls."""
    primary, sub = fields(lines[0].split(None, 1)[1])
    resources, dialog, controls = {}, {}, []
    for line in lines[1:]:
        word, rest = (line.split(None, 1) + [""])[:2]
        if word in ("STYLE", "CAPTION", "FONT"):
            dialog[word] = fields(rest)
        elif word == "CONTROL":
            controls.append(fields(rest))
        elif word not in ("BEGIN", "END"):
            rtype, argument = rest.split(None, 1)
            resources[TYPES[rtype], int(word, 0)] = fields(argument)
            if rtype == "DIALOG":
                dialog["DIALOG"] = resources[TYPES[rtype], int(word, 0)]
    return sub << 10 | primary, resources, dialog, controls


def expected_template(dialog, controls):
    """The DIALOG template the script describes, laid out as a DLGTEMPLATE with its
    DLGITEMTEMPLATEs: classes given as atoms stay atoms, no extended styles."""
    x, y, cx, cy = dialog["DIALOG"]
    (style,), (caption,), (points, face) = dialog["STYLE"], dialog["CAPTION"], dialog["FONT"]
    out = struct.pack("<IIHhhhh", style, 0, len(controls), x, y, cx, cy)
    out += b"\0\0" + b"\0\0"  # no menu, the default dialog class
    out += text(caption)
    out += struct.pack("<H", points) + text(face)
    for title, ident, atom, style, x, y, cx, cy in controls:
        out += b"\0" * (-len(out) % 4)
        out += struct.pack("<IIhhhhH", style, 0, x, y, cx, cy, ident)
        out += struct.pack("<HH", 0xFFFF, atom) + text(title) + b"\0\0"
    return out


def expected_manifest(arch):
    """res/tessavro.manifest.in as the build fills it in, with CRLF line ends."""
    version = re.search(r"project\(Tessavro VERSION ([0-9.]+)", open(os.path.join(RES, "..", "CMakeLists.txt")).read())
    with open(os.path.join(RES, "tessavro.manifest.in"), newline="") as template:
        filled = template.read().replace("@MANIFEST_ARCH@", arch).replace("@PROJECT_VERSION@", version.group(1))
    return "".join(line + "\r\n" for line in filled.splitlines()).encode("utf-8")


def decode_bmp_with_imagemagick(bmp, width, height):
    """Pixels as (r, g, b) rows, top row first, decoded by ImageMagick, not by us."""
    out = subprocess.run(["convert", "bmp:-", "-depth", "8", "rgb:-"], input=bmp,
                         capture_output=True, check=True).stdout
    assert len(out) == 3 * width * height, "decoded to the wrong size"
    pixels = [tuple(out[i:i + 3]) for i in range(0, len(out), 3)]
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.language, cls.declared, cls.dialog, cls.controls = parse_script(script())
        cls.pe = pefile.PE(EXE)
        cls.resources = {}
        for rtype in cls.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for rid in rtype.directory.entries:
                for lang in rid.directory.entries:
                    key = (rtype.id if rtype.name is None else str(rtype.name),
                           rid.id if rid.name is None else str(rid.name), lang.id)
                    entry = lang.data.struct
                    cls.resources[key] = cls.pe.get_data(entry.OffsetToData, entry.Size)

    def resource(self, rtype, rid):
        return self.resources[(rtype, rid, self.language)]

    def test_headers(self):
        machine, magic = (0x014C, 0x10B) if ARCH == "x86" else (0x8664, 0x20B)
        self.assertEqual(self.pe.FILE_HEADER.Machine, machine)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, magic)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, 2, "GUI subsystem")
        flags = self.pe.OPTIONAL_HEADER.DllCharacteristics
        expected = {"DYNAMIC_BASE": 0x0040, "NX_COMPAT": 0x0100, "TERMINAL_SERVER_AWARE": 0x8000}
        if ARCH == "x86":
            expected["NO_SEH"] = 0x0400  # 64-bit code has table-based handlers instead
        else:
            expected["HIGH_ENTROPY_VA"] = 0x0020
        for name, bit in expected.items():
            self.assertTrue(flags & bit, name)
        self.assertEqual(self.pe.FILE_HEADER.TimeDateStamp, 0, "no build time in the file")

    def test_imports_only_system_libraries(self):
        dlls = {entry.dll.decode().lower(): {i.name.decode() for i in entry.imports if i.name}
                for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertEqual(set(dlls), {"kernel32.dll", "user32.dll", "msvcrt.dll", "advapi32.dll"})
        # The stack protector's runtime seeds its canary from the system's random source.
        self.assertEqual(dlls["advapi32.dll"], {"CryptAcquireContextA", "CryptGenRandom", "CryptReleaseContext"})
        wide = {"DialogBoxParamW", "LoadIconW", "LoadBitmapW", "SendMessageW",
                "SendDlgItemMessageW", "SetDlgItemInt", "EndDialog"}
        self.assertLessEqual(wide, dlls["user32.dll"])
        self.assertFalse({n for n in dlls["user32.dll"] if n.endswith("A")},
                         "no ANSI window calls: they would mangle the Japanese caption")

    def test_clock_is_read_in_64_bits(self):
        # A 32-bit program's plain time() is the runtime's 32-bit one: from
        # 2038-01-19 03:14:08 UTC on it fails, and every start would get one seed.
        names = {i.name.decode() for entry in self.pe.DIRECTORY_ENTRY_IMPORT for i in entry.imports if i.name}
        self.assertIn("_time64", names)
        narrow = {n for n in names if n == "time" or (re.search("time", n, re.I) and n.endswith("32"))}
        self.assertFalse(narrow, "a 32-bit clock call")

    def test_resource_inventory(self):
        # Those the script declares, in Japanese, and the images the icon group names.
        self.assertEqual(self.language, 1041, "Japanese")
        group = self.resource(RT_GROUP_ICON, 1)
        images = [struct.unpack("<H", group[6 + 14 * k + 12:6 + 14 * k + 14])[0]
                  for k in range(struct.unpack("<H", group[4:6])[0])]
        self.assertEqual(sorted(self.resources), sorted(
            [(rtype, rid, self.language) for rtype, rid in self.declared]
            + [(RT_ICON, image, self.language) for image in images]))

    def test_dialog_template_byte_for_byte(self):
        self.assertEqual(self.resource(RT_DIALOG, 1), expected_template(self.dialog, self.controls))

    def test_icon_group_and_images(self):
        group = self.resource(RT_GROUP_ICON, 1)
        self.assertEqual(struct.unpack("<HHH", group[:6]), (0, 1, 3))
        self.assertEqual(len(group), 6 + 3 * 14)
        for k, (size, length) in enumerate([(16, 296), (32, 744), (48, 1640)]):
            with self.subTest(size=size):
                entry = struct.unpack("<BBBBHHIH", group[6 + 14 * k:20 + 14 * k])
                self.assertEqual(entry, (size, size, 16, 0, 1, 4, length, k + 1))
                image = self.resource(RT_ICON, k + 1)
                self.assertEqual(len(image), length)
                header = struct.unpack("<IiiHHI", image[:20])
                self.assertEqual(header, (40, size, 2 * size, 1, 4, 0))
                self.check_icon_pixels(image, size)

    def check_icon_pixels(self, image, size):
        art = make_art.load_art(f"icon{size}.txt", (size, size), True)
        ico = struct.pack("<HHHBBBBHHII", 0, 1, 1, size, size, 16, 0, 1, 4, len(image), 22) + image
        out = subprocess.run(["convert", "ico:-", "-depth", "8", "rgba:-"], input=ico,
                             capture_output=True, check=True).stdout
        for y, row in enumerate(art.rows):
            for x, index in enumerate(row):
                r, g, b, a = out[4 * (y * size + x):4 * (y * size + x) + 4]
                if index is None:
                    self.assertEqual(a, 0, f"icon {size} pixel {x},{y} should be see-through")
                else:
                    self.assertEqual((r, g, b, a), art.palette[index] + (255,), f"icon {size} pixel {x},{y}")

    def test_logo(self):
        data = self.resource(RT_BITMAP, 1)
        fields = struct.unpack("<IiiHHIIiiII", data[:40])
        self.assertEqual(fields[:6], (40, 100, 60, 1, 4, 2), "100x60 bottom-up, 4 bpp, BI_RLE4")
        self.assertEqual(fields[6], len(data) - 40 - 64, "biSizeImage is the compressed data")
        self.assertEqual(fields[7:], (3780, 3780, 16, 16))
        art = make_art.load_art("logo.txt", (100, 60), False)
        palette = [tuple(data[40 + 4 * i:43 + 4 * i][::-1]) for i in range(16)]
        self.assertEqual(palette, art.palette)
        bmp = struct.pack("<2sIHHI", b"BM", 14 + len(data), 0, 0, 14 + 40 + 64) + data
        decoded = decode_bmp_with_imagemagick(bmp, 100, 60)
        self.assertEqual(decoded, [[art.palette[i] for i in row] for row in art.rows])

    def test_manifest(self):
        self.assertEqual(self.resource(RT_MANIFEST, 1), expected_manifest(ARCH))


if __name__ == "__main__":
    EXE, ARCH, CXX = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
