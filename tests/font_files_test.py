#!/usr/bin/python3
"""The font files `varnok52 export` writes, opened by the tools people use.

FreeType (through Pillow, without anti-aliasing) draws every glyph of the TrueType font, the
WOFF2 font (decompressed) and the bitmap-only OTB at 15 pixels per em exactly as
`varnok52 render` does by default, and a whole line with its advances; the TrueType font at 30
pixels per em as 2x2 blocks of the same pixels. fontconfig reads family and spacing (and the
bitmap fonts as fixed 15-pixel faces), bdftopcf makes the very PCF the tool writes, and a binary font is never written to a terminal.
fontTools reads the same name, style, version, copyright and licence from every OpenType file,
and the BDF's properties say the same.

Usage: font_files_test.py VARNOK52
"""

import getpass
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont
from PIL import Image, ImageDraw, ImageFont

TOOL = os.path.abspath(sys.argv[1])
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "LICENSE")
ROWS = 15
# Every character with a glyph, and the space: the font's 63 code points.
CHARACTERS = [" "] + [chr(c) for first, last in (("0", "9"), ("A", "Z"), ("a", "z"))
                     for c in range(ord(first), ord(last) + 1)]
LINE = "The VARNOK52 font 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"
# Room around the expected picture, so that a pixel drawn outside it is seen too.
MARGIN = 8

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kwargs):
    return subprocess.run([TOOL] + args, capture_output=True, check=False, **kwargs)


def exported(font_format):
    result = run(["export", "--format", font_format])
    if result.returncode != 0 or result.stderr:
        sys.exit(f"FAIL: export --format {font_format}: {result.stderr.decode()}")
    return result.stdout


def rendered(text, work):
    """The lit pixels (x, y) of `varnok52 render` at its default spacing, and the picture's
    size."""
    path = os.path.join(work, "render.png")
    result = run(["render", "--colour", "15", "-o", path, "--", text])
    if result.returncode != 0:
        sys.exit(f"FAIL: render {text!r}: {result.stderr.decode()}")
    picture = Image.open(path)
    lit = {(x, y) for y in range(picture.height) for x in range(picture.width)
           if picture.getpixel((x, y)) != 0}
    return lit, picture.size


def freetype_pixels(path, ppem, text, size):
    """The pixels FreeType lights for `text` with its pen at 0 and the baseline under row
    ROWS * ppem / 15, on a picture `size` with MARGIN all round; coordinates without the margin."""
    font = ImageFont.truetype(path, ppem, layout_engine=ImageFont.Layout.BASIC)
    width, height = size
    picture = Image.new("L", (width + 2 * MARGIN, height + 2 * MARGIN), 0)
    draw = ImageDraw.Draw(picture)
    draw.fontmode = "1"
    draw.text((MARGIN, MARGIN + ROWS * ppem // 15), text, font=font, fill=255, anchor="ls")
    return {(x - MARGIN, y - MARGIN) for y in range(picture.height) for x in range(picture.width)
            if picture.getpixel((x, y)) != 0}


def scaled(pixels, factor):
    return {(x * factor + dx, y * factor + dy) for x, y in pixels
            for dx in range(factor) for dy in range(factor)}


def describe(pixels, size):
    width, height = size
    return "\n".join("".join("#" if (x, y) in pixels else "." for x in range(-2, width + 2))
                     for y in range(-2, height + 2))


def compare_drawing(label, path, ppem, expected):
    """Each glyph alone and the whole line, drawn by FreeType from `path`, against the renderer."""
    factor = ppem // 15
    for text, (pixels, size) in expected.items():
        size = (size[0] * factor, size[1] * factor)
        drawn = freetype_pixels(path, ppem, text, size)
        want = scaled(pixels, factor)
        check(drawn == want, f"{label} at {ppem} ppem draws {text!r} unlike the renderer:\n"
              f"FreeType:\n{describe(drawn, size)}\nrenderer:\n{describe(want, size)}")


def check_outlines(font):
    """Design rules of the TrueType font, read back with fontTools."""
    check(font["head"].unitsPerEm == 960, f"unitsPerEm is {font['head'].unitsPerEm}, not 960")
    check(font["hhea"].ascent == 960 and font["hhea"].descent == 0,
          f"ascent/descent {font['hhea'].ascent}/{font['hhea'].descent}, not 960/0")
    cmap = font.getBestCmap()
    check(sorted(cmap) == sorted(ord(c) for c in CHARACTERS),
          f"the character map holds {sorted(cmap)}")
    check(font.getGlyphOrder()[0] == ".notdef", "the first glyph is not .notdef")
    gasp = font["gasp"].gaspRange if "gasp" in font else {}
    check(gasp and min(gasp) >= 30 and gasp[min(gasp)] & 0x000A == 0,
          f"gasp {gasp} does not turn smoothing off at 15 and 30 ppem")
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        advance, lsb = font["hmtx"][name]
        if glyph.numberOfContours == 0:
            continue
        check(lsb == glyph.xMin, f"{name}: left side bearing {lsb}, xMin {glyph.xMin}")
        coordinates, ends, _ = glyph.getCoordinates(glyf)
        boxes = []
        start = 0
        for end in ends:
            points = list(coordinates[start:end + 1])
            start = end + 1
            xs = sorted({x for x, _ in points})
            ys = sorted({y for _, y in points})
            # Signed area: negative is clockwise in y-up coordinates.
            area = sum(x0 * y1 - x1 * y0
                       for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
            if name == ".notdef":
                continue
            check(len(points) == 4 and len(xs) == 2 and len(ys) == 2 and area < 0,
                  f"{name}: a contour that is no clockwise rectangle: {points}")
            check(all(v % 64 == 0 for point in points for v in point),
                  f"{name}: a contour off the 64-unit pixel grid: {points}")
            boxes.append((xs[0], ys[0], xs[-1], ys[-1]))
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                overlap = a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]
                check(not overlap, f"{name}: contours {a} and {b} overlap")
        check(advance % 64 == 0, f"{name}: advance {advance} is no whole pixel")


def check_bitmap_only(font):
    """The OTB: one strike at 15 pixels per em and no outlines at all."""
    strikes = [s.bitmapSizeTable for s in font["EBLC"].strikes] if "EBLC" in font else []
    check([(s.ppemX, s.ppemY) for s in strikes] == [(15, 15)] and "EBDT" in font,
          f"the OTB's strikes are {[(s.ppemX, s.ppemY) for s in strikes]}, not one at 15 ppem")
    outlined = [name for name in font.getGlyphOrder()
                if "glyf" in font and font["glyf"][name].numberOfContours]
    check("CFF " not in font and not outlined, f"the OTB has outlines: {outlined}")


def check_fontconfig(files):
    """fontconfig (through FreeType) reads the family, the style Regular (weight 80 is
    fontconfig's regular) and proportional spacing from every file; the outline fonts are
    scalable, the bitmap ones a fixed face of 15 pixels."""
    for font_format in ("bdf", "pcf", "otb", "ttf", "woff2"):
        result = subprocess.run(
            ["fc-scan", "--format",
             "%{family}|%{style}|%{weight}|%{spacing:-0}|%{scalable}|%{pixelsize:-none}\\n",
             files[font_format]], capture_output=True, text=True, check=False)
        size = "True|none" if font_format in ("ttf", "woff2") else "False|15"
        check(result.stdout == f"VARNOK52|Regular|80|0|{size}\n",
              f"fc-scan reads the {font_format} font as {result.stdout!r} {result.stderr}")


def licence_copyright():
    """The copyright line of the project's LICENSE file."""
    with open(LICENSE, encoding="utf-8") as licence:
        lines = [line.strip() for line in licence if line.startswith("Copyright")]
    check(len(lines) == 1, f"LICENSE has {len(lines)} copyright lines")
    return lines[0] if lines else ""


def bdf_properties(path):
    properties = {}
    with open(path, encoding="ascii") as bdf:
        for line in bdf:
            keyword, _, value = line.rstrip("\n").partition(" ")
            if keyword == "FONT":
                properties["FONT"] = value
            if keyword == "ENDPROPERTIES":
                break
            properties.setdefault(keyword, value.strip('"'))
    return properties


def check_identity(files):
    """One identity in every format: the OpenType name tables of the TTF, WOFF2 and OTB are the
    same and say family VARNOK52, style Regular, this version, the LICENSE's copyright and the MIT
    licence; weight 400 and the revision alike; the BDF says the same in its properties; nothing
    of the builder (user, host, tool) is in them."""
    version = run(["--version"]).stdout.decode().split()[-1]
    copyright_line = licence_copyright()
    expected = {
        0: copyright_line,
        1: "VARNOK52",
        2: "Regular",
        3: f"VARNOK52-Regular {version}",
        4: "VARNOK52 Regular",
        5: f"Version {version}",
        6: "VARNOK52-Regular",
    }
    builder = {os.uname().nodename, getpass.getuser(), "FontForge", "fontTools"}
    tables = {}
    for font_format in ("ttf", "woff2", "otb"):
        font = TTFont(files[font_format])
        names = {(r.nameID, r.platformID, r.platEncID, r.langID): r.toUnicode()
                 for r in font["name"].names}
        tables[font_format] = names
        windows = {key[0]: value for key, value in names.items() if key[1:] == (3, 1, 0x409)}
        for name_id, value in expected.items():
            check(windows.get(name_id) == value,
                  f"{font_format}: name ID {name_id} is {windows.get(name_id)!r}, not {value!r}")
        check("MIT licence" in windows.get(13, ""),
              f"{font_format}: name ID 13 (licence) is {windows.get(13)!r}")
        leaked = [value for value in names.values() for word in builder if word in value]
        check(not leaked, f"{font_format}: names of the builder in its name table: {leaked}")
        check(font["OS/2"].usWeightClass == 400 and font["OS/2"].fsSelection & 0x40,
              f"{font_format}: weight {font['OS/2'].usWeightClass}, "
              f"fsSelection {font['OS/2'].fsSelection:#x}: not Regular 400")
        check(f"{font['head'].fontRevision:.1f}" == ".".join(version.split(".")[:2]),
              f"{font_format}: revision {font['head'].fontRevision}, version {version}")
        check("FFTM" not in font, f"{font_format}: FontForge's own dated table is in it")
    check(tables["ttf"] == tables["woff2"] == tables["otb"],
          "the TTF, WOFF2 and OTB name tables differ")

    bdf = bdf_properties(files["bdf"])
    for keyword, value in (("FAMILY_NAME", "VARNOK52"), ("WEIGHT_NAME", "Regular"),
                           ("FONT_VERSION", version), ("COPYRIGHT", copyright_line),
                           ("NOTICE", tables["ttf"].get((13, 3, 1, 0x409)))):
        check(bdf.get(keyword) == value, f"BDF {keyword} is {bdf.get(keyword)!r}, not {value!r}")
    check(bdf.get("FONT", "").startswith("-Varnok52-VARNOK52-Regular-R-Normal--15-"),
          f"the BDF's XLFD name is {bdf.get('FONT')!r}")


def check_pcf(work, files):
    pcf = os.path.join(work, "bdftopcf.pcf")
    result = subprocess.run(["bdftopcf", "-o", pcf, files["bdf"]], capture_output=True, check=False)
    check(result.returncode == 0 and not result.stderr, f"bdftopcf: {result.stderr}")
    with open(pcf, "rb") as made, open(files["pcf"], "rb") as written:
        check(made.read() == written.read(), "bdftopcf's PCF differs from export --format pcf")


def check_terminal_and_files(work):
    """Binary formats are refused on a terminal, BDF is not; -o FILE and > write the same bytes."""
    for font_format in ("pcf", "otb", "ttf", "woff2", "bdf", "flf", "tlf"):
        controller, terminal = pty.openpty()
        with open(terminal, "wb", closefd=True) as out:
            process = subprocess.Popen([TOOL, "export", "--format", font_format], stdout=out,
                                       stderr=subprocess.PIPE)
        # Read as a terminal does while the font is written: a pty holds only a few kilobytes.
        shown = b""
        while True:
            ended = process.poll() is not None
            ready, _, _ = select.select([controller], [], [], 0 if ended else 0.2)
            if not ready:
                if ended:
                    break  # all it wrote has been read
                continue
            try:
                shown += os.read(controller, 1 << 16)
            except OSError:  # the other end closed
                break
        os.close(controller)
        error = process.stderr.read().decode()
        process.stderr.close()
        result = subprocess.CompletedProcess(process.args, process.wait())
        text_start = {"bdf": b"STARTFONT", "flf": b"flf2a", "tlf": b"tlf2a"}.get(font_format)
        if text_start:
            check(result.returncode == 0 and shown.startswith(text_start),
                  f"export --format {font_format} to a terminal: status {result.returncode}, "
                  f"{error}")
            continue
        check(result.returncode == 2 and error.startswith("varnok52: ") and
              error.count("\n") == 1 and not shown,
              f"export --format {font_format} to a terminal: status {result.returncode}, "
              f"{error!r}, {len(shown)} bytes shown")
    for font_format in ("ttf", "woff2"):
        path = os.path.join(work, "out." + font_format)
        check(run(["export", "--format", font_format, "-o", path]).returncode == 0,
              f"export --format {font_format} -o FILE failed")
        redirected = os.path.join(work, "redirected." + font_format)
        with open(redirected, "wb") as out:
            subprocess.run([TOOL, "export", "--format", font_format], stdout=out, check=False)
        with open(path, "rb") as a, open(redirected, "rb") as b:
            check(a.read() == b.read() == exported(font_format),
                  f"{font_format}: -o FILE, > and standard output differ")


def main():
    for needed in ("fc-scan", "bdftopcf"):
        if not shutil.which(needed):
            sys.exit(f"FAIL: {needed} is missing")
    with tempfile.TemporaryDirectory() as work:
        files = {}
        for font_format in ("bdf", "pcf", "otb", "ttf", "woff2"):
            files[font_format] = os.path.join(work, "varnok52." + font_format)
            with open(files[font_format], "wb") as out:
                out.write(exported(font_format))
        decompressed = os.path.join(work, "woff2-decompressed.ttf")
        woff2 = TTFont(files["woff2"])
        check(woff2.flavor == "woff2", "the WOFF2 file is not WOFF2")
        woff2.flavor = None
        woff2.save(decompressed)

        expected = {c: rendered(c, work) for c in CHARACTERS}
        expected[LINE] = rendered(LINE, work)
        compare_drawing("TTF", files["ttf"], 15, expected)
        compare_drawing("TTF", files["ttf"], 30, expected)
        compare_drawing("WOFF2", decompressed, 15, expected)
        compare_drawing("OTB", files["otb"], 15, expected)
        check_bitmap_only(TTFont(files["otb"]))
        check_outlines(TTFont(files["ttf"]))
        check_fontconfig(files)
        check_identity(files)
        check_pcf(work, files)
        check_terminal_and_files(work)
    if failures:
        for failure in failures:
            print("FAIL: " + failure, file=sys.stderr)
        sys.exit(1)
    print(f"TTF, WOFF2 and OTB draw all {len(CHARACTERS)} glyphs and a line as the renderer; "
          "fontconfig, bdftopcf and the terminal check agree")


if __name__ == "__main__":
    main()
