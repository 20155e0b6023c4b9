#!/usr/bin/python3
"""The font files `varnok52 export` writes, opened by the tools people use.

FreeType (through Pillow) draws every glyph of the TrueType font, the WOFF2 font (decompressed),
VARNOK52 Ramp without its colours and the bitmap-only OTB at 15 pixels per em exactly as
`varnok52 render` does by default, and a whole line with its advances; the TrueType font at 30
pixels per em as 2x2 blocks of the same pixels; smoothed, not a pixel grey. Its outlines are one
contour round each shape and hole, winding once over every lit pixel and never elsewhere, and no
larger than FontForge's removeOverlap() of them; VARNOK52 Ramp in colour (palette 0) draws the
pixels of `render --colour 1001`. Every OpenType file says lines are 20 pixels (ascent 15,
descent 5, no gap) in hhea, OS/2's typographic and win metrics, and pango sets two lines in the
TrueType font as `render` does. fontconfig reads family and spacing (and the bitmap fonts as fixed
15-pixel faces), bdftopcf makes the very PCF the tool writes, and a binary font is never written
to a terminal. fontTools reads the same name, style, version, copyright and licence from every
OpenType file, and the BDF's properties say the same.

Usage: font_files_test.py VARNOK52
"""

import getpass
import io
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont
from PIL import Image, ImageDraw, ImageFont

from check import Checks

TOOL = os.path.abspath(sys.argv[1])
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "LICENSE")
ROWS = 15
# Every character with a glyph, and the space: the font's 63 code points.
CHARACTERS = [" "] + [chr(c) for first, last in (("0", "9"), ("A", "Z"), ("a", "z"))
                     for c in range(ord(first), ord(last) + 1)]
LINE = "The VARNOK52 font 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"
# Room around the expected picture, so that a pixel drawn outside it is seen too.
MARGIN = 8

checks = Checks()


def run(args, **kwargs):
    return subprocess.run([TOOL] + args, capture_output=True, check=False, **kwargs)


def exported(font_format):
    result = run(["export", "--format", font_format])
    if result.returncode != 0 or result.stderr:
        checks.require(False, f"export --format {font_format}", result.stderr.decode())
    return result.stdout


def rendered(text, work):
    """The lit pixels (x, y) of `varnok52 render` at its default spacing, and the picture's
    size."""
    path = os.path.join(work, "render.png")
    result = run(["render", "--colour", "15", "-o", path, "--", text])
    if result.returncode != 0:
        checks.require(False, f"render {text!r}", result.stderr.decode())
    picture = Image.open(path)
    lit = {(x, y) for y in range(picture.height) for x in range(picture.width)
           if picture.getpixel((x, y)) != 0}
    return lit, picture.size


def freetype_picture(path, ppem, text, size, mode, colour=False):
    """`text` drawn by FreeType with its pen at 0 and the baseline under row ROWS * ppem / 15, on
    a black picture `size` with MARGIN all round: mode "1" unsmoothed, "L" smoothed, "RGB" in the
    font's own colours."""
    font = ImageFont.truetype(path, ppem, layout_engine=ImageFont.Layout.BASIC)
    width, height = size
    picture = Image.new("RGB" if colour else "L", (width + 2 * MARGIN, height + 2 * MARGIN), 0)
    draw = ImageDraw.Draw(picture)
    draw.fontmode = mode
    draw.text((MARGIN, MARGIN + ROWS * ppem // 15), text, font=font, fill="white" if colour else 255,
              anchor="ls", embedded_color=colour)
    return picture


def freetype_pixels(path, ppem, text, size, mode="1"):
    """The pixels FreeType lights, coordinates without the margin; smoothed, a pixel neither
    black nor white counts as lit and grey."""
    picture = freetype_picture(path, ppem, text, size, mode)
    pixels = {(x - MARGIN, y - MARGIN): picture.getpixel((x, y))
              for y in range(picture.height) for x in range(picture.width)}
    grey = {point for point, value in pixels.items() if 0 < value < 255}
    return {point for point, value in pixels.items() if value}, grey


def scaled(pixels, factor):
    return {(x * factor + dx, y * factor + dy) for x, y in pixels
            for dx in range(factor) for dy in range(factor)}


def describe(pixels, size):
    width, height = size
    return "\n".join("".join("#" if (x, y) in pixels else "." for x in range(-2, width + 2))
                     for y in range(-2, height + 2))


def compare_drawing(label, path, ppem, expected, modes=("1", "L")):
    """Each glyph alone and the whole line, drawn by FreeType from `path`, against the renderer."""
    factor = ppem // 15
    for mode in modes:
        for text, (pixels, size) in expected.items():
            size = (size[0] * factor, size[1] * factor)
            drawn, grey = freetype_pixels(path, ppem, text, size, mode)
            want = scaled(pixels, factor)
            checks.expect(drawn == want and not grey,
                          f"{label} at {ppem} ppem ({'smoothed' if mode == 'L' else 'unsmoothed'})"
                          f" draws {text!r} as the renderer, no pixel grey",
                          f"({len(grey)} grey):\nFreeType:\n{describe(drawn, size)}\n"
                          f"renderer:\n{describe(want, size)}")


def shape_count(pixels):
    """Shapes (pixels joined at an edge or a corner) plus holes (unlit pixels joined at an edge
    that the outside does not reach): the contours a clean outline of `pixels` has."""
    def components(cells, steps):
        left, count = set(cells), 0
        while left:
            count += 1
            todo = [left.pop()]
            while todo:
                x, y = todo.pop()
                for dx, dy in steps:
                    if (x + dx, y + dy) in left:
                        left.remove((x + dx, y + dy))
                        todo.append((x + dx, y + dy))
        return count
    if not pixels:
        return 0
    xs = [x for x, _ in pixels]
    ys = [y for _, y in pixels]
    box = {(x, y) for x in range(min(xs) - 1, max(xs) + 2) for y in range(min(ys) - 1, max(ys) + 2)}
    edges = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    corners = edges + [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    # The unlit pixels of the box with one row and column of room all round: the outside is one
    # of their components, every other one a hole.
    return components(pixels, corners) + components(box - set(pixels), edges) - 1


def winding(contours, x, y):
    """How often the contours wind clockwise round the point (x, y): +1 for each upward edge
    to the point's left, -1 for each downward one (clockwise in y-up coordinates goes up on the
    left)."""
    turns = 0
    for points in contours:
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if x0 == x1 and x0 < x and min(y0, y1) < y < max(y0, y1):
                turns += 1 if y1 > y0 else -1
    return turns


def check_outlines(font, expected):
    """Design rules of the TrueType font, read back with fontTools: every glyph's contours are on
    the 64-unit pixel grid with straight edges only, one for each shape and hole of the glyph's
    pixels, winding once round each lit pixel's centre and never round an unlit one (so none
    overlaps another)."""
    checks.expect(font["head"].unitsPerEm == 960, "unitsPerEm is 960",
                  str(font["head"].unitsPerEm))
    cmap = font.getBestCmap()
    checks.expect(sorted(cmap) == sorted(ord(c) for c in CHARACTERS),
                  "the character map holds the font's characters", str(sorted(cmap)))
    checks.expect(font.getGlyphOrder()[0] == ".notdef", "the first glyph is .notdef")
    gasp = font["gasp"].gaspRange if "gasp" in font else {}
    checks.expect(gasp and min(gasp) >= 30 and gasp[min(gasp)] & 0x000A == 0,
                  "gasp turns smoothing off at 15 and 30 ppem", str(gasp))
    glyf = font["glyf"]
    total = 0
    for character in CHARACTERS:
        name = cmap[ord(character)]
        glyph = glyf[name]
        advance, lsb = font["hmtx"][name]
        checks.expect(advance % 64 == 0, f"{name}: the advance is whole pixels", str(advance))
        # The renderer's pixels, y upwards from the baseline as in the font.
        pixels = {(x, ROWS - 1 - y) for x, y in expected[character][0]}
        contours = []
        if glyph.numberOfContours > 0:
            checks.expect(lsb == glyph.xMin, f"{name}: the left side bearing is xMin",
                          f"{lsb}, xMin {glyph.xMin}")
            coordinates, ends, flags = glyph.getCoordinates(glyf)
            checks.expect(all(flag & 1 for flag in flags), f"{name}: no curve in a pixel font")
            start = 0
            for end in ends:
                contours.append([(x / 64, y / 64) for x, y in coordinates[start:end + 1]])
                start = end + 1
        total += len(contours)
        for points in contours:
            straight = all(x0 == x1 or y0 == y1
                           for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
            checks.expect(straight and all(v == int(v) for point in points for v in point),
                          f"{name}: a contour on the pixel grid and along it", str(points))
        checks.expect(len(contours) == shape_count(pixels),
                      f"{name}: a contour for each of its {shape_count(pixels)} shapes and holes",
                      f"{len(contours)} contours")
        xs = [x for x, _ in pixels] or [0]
        wrong = []
        for x in range(min(xs) - 1, max(xs) + 2):
            for y in range(-1, ROWS + 1):
                turns = winding(contours, x + 0.5, y + 0.5)
                want = 1 if (x, y) in pixels else 0
                if turns != want:
                    wrong.append(f"{turns} times round pixel {x},{y}, lit {bool(want)}")
        checks.expect(not wrong, f"{name}: the contours wind once round each lit pixel, never "
                      "round an unlit one", "; ".join(wrong))
    return total


def check_size_against_fontforge(ttf, work):
    """The TrueType font is no larger than 1.1 times what FontForge's removeOverlap() makes of the
    same glyphs."""
    merged = os.path.join(work, "fontforge.ttf")
    script = ("import fontforge, sys\n"
              "font = fontforge.open(sys.argv[1])\n"
              "for glyph in font.glyphs():\n"
              "    glyph.removeOverlap()\n"
              "font.generate(sys.argv[2])\n")
    result = subprocess.run([sys.executable, "-c", script, ttf, merged], capture_output=True,
                            check=False)
    if checks.expect(result.returncode == 0, "FontForge merges the outlines",
                     result.stderr.decode()):
        size, fontforge = os.path.getsize(ttf), os.path.getsize(merged)
        checks.expect(size <= 1.1 * fontforge, "the TTF is at most 1.1 times FontForge's",
                      f"{size} bytes, FontForge's {fontforge}")


def check_metrics(files):
    """Every OpenType file, outline or bitmap, plain or ramp, says one line is 20 pixels: the
    ascent 15, the descent 5, no line gap, in hhea, in OS/2's typographic metrics (which it says
    to use) and its win metrics; its vendor ID is the project's."""
    for font_format in ("ttf", "woff2", "otb", "ramp-ttf", "ramp-woff2"):
        font = TTFont(files[font_format])
        pixel = font["head"].unitsPerEm / ROWS
        hhea, os2 = font["hhea"], font["OS/2"]
        read = {
            "hhea": (hhea.ascent, -hhea.descent, hhea.lineGap),
            "typo": (os2.sTypoAscender, -os2.sTypoDescender, os2.sTypoLineGap),
            "win": (os2.usWinAscent, os2.usWinDescent, 0),
        }
        for table, values in read.items():
            # FontForge gives the OTB 1000 units to 15 pixels: 5 pixels are 333 of them.
            checks.expect(all(abs(v / pixel - want) < 0.01 for v, want in zip(values, (15, 5, 0))),
                          f"{font_format}: {table} ascent, descent, gap are 15, 5 and 0 pixels",
                          f"{values} at {pixel:.2f} units a pixel")
        checks.expect(os2.fsSelection & 0x80, f"{font_format}: USE_TYPO_METRICS is set")
        checks.expect(os2.achVendID == "VK52", f"{font_format}: vendor ID VK52",
                      repr(os2.achVendID))
    strike = TTFont(files["otb"])["EBLC"].strikes[0].bitmapSizeTable.hori
    checks.expect((strike.ascender, strike.descender) == (15, -5),
                  "the OTB's strike says ascender 15, descender -5",
                  f"ascender {strike.ascender}, descender {strike.descender}")


def check_pango(work, files):
    """pango-view sets two lines in the TrueType font 20 pixels apart at 15 pixels, nothing
    clipped: the very pixels `render` draws for the two lines."""
    fonts = os.path.join(work, "pango-fonts")
    os.makedirs(fonts)
    shutil.copy(files["ttf"], fonts)
    config = os.path.join(work, "pango-fonts.conf")
    with open(config, "w", encoding="utf-8") as out:
        out.write(f'<?xml version="1.0"?>\n<fontconfig><dir>{fonts}</dir>'
                  f'<cachedir>{work}/fc-cache</cachedir></fontconfig>\n')
    picture = os.path.join(work, "pango.png")
    result = subprocess.run(
        ["pango-view", "-q", "--font", "VARNOK52 15px", "--margin", "0", "--hinting", "none",
         "--antialias", "none", "--background", "black", "--foreground", "white", "-o", picture,
         "--text", "HELLO\nWORLD"], capture_output=True, env={**os.environ, "FONTCONFIG_FILE": config},
        check=False)
    if not checks.expect(result.returncode == 0, "pango-view runs", result.stderr.decode()):
        return
    drawn = Image.open(picture).convert("L")
    lit = {(x, y) for y in range(drawn.height) for x in range(drawn.width) if drawn.getpixel((x, y))}
    want, size = rendered("HELLO\nWORLD", work)
    checks.expect(lit == want and drawn.height >= size[1], "pango-view sets two lines as render",
                  f"({drawn.width}x{drawn.height}, render {size[0]}x{size[1]}):\npango:\n"
                  f"{describe(lit, drawn.size)}\nrender:\n{describe(want, size)}")


def check_ramp(files, work, expected):
    """VARNOK52 Ramp: without its colours FreeType draws the plain glyphs; in colour (palette 0,
    which FreeType takes) the RGB pixels of `render --colour 1001`, on black."""
    compare_drawing("VARNOK52 Ramp", files["ramp-ttf"], 15, expected, modes=("1",))
    path = os.path.join(work, "ramp.png")
    for text in ("HELLO", LINE):
        result = run(["render", "--colour", "1001", "-o", path, "--", text])
        checks.expect(result.returncode == 0, "render --colour 1001", result.stderr.decode())
        want = Image.open(path).convert("RGB")
        drawn = freetype_picture(files["ramp-ttf"], 15, text, want.size, "1", colour=True)
        drawn = drawn.crop((MARGIN, MARGIN, MARGIN + want.width, MARGIN + want.height))
        outside = freetype_picture(files["ramp-ttf"], 15, text, want.size, "1", colour=True)
        inked = sum(1 for value in outside.getdata() if value != (0, 0, 0))
        wanted = sum(1 for value in want.getdata() if value != (0, 0, 0))
        checks.expect(drawn.tobytes() == want.tobytes() and inked == wanted,
                      f"VARNOK52 Ramp in colour draws {text!r} as render --colour 1001")
    ramp = TTFont(files["ramp-ttf"])
    names = {r.nameID: r.toUnicode() for r in ramp["name"].names}
    labels = [names.get(label) for label in ramp["CPAL"].paletteLabels]
    checks.expect(ramp["COLR"].version == 0
                  and labels == ["Top-down ramp (1001)", "Bottom-up ramp (2001)"],
                  "VARNOK52 Ramp: COLR version 0, its two palettes named",
                  f"COLR version {ramp['COLR'].version}, palettes named {labels}")
    checks.expect(names.get(1) == "VARNOK52 Ramp", "VARNOK52 Ramp's family is VARNOK52 Ramp",
                  repr(names.get(1)))


def check_bitmap_only(font):
    """The OTB: one strike at 15 pixels per em and no outlines at all."""
    strikes = [s.bitmapSizeTable for s in font["EBLC"].strikes] if "EBLC" in font else []
    checks.expect([(s.ppemX, s.ppemY) for s in strikes] == [(15, 15)] and "EBDT" in font,
                  "the OTB has one strike, at 15 ppem", str([(s.ppemX, s.ppemY) for s in strikes]))
    outlined = [name for name in font.getGlyphOrder()
                if "glyf" in font and font["glyf"][name].numberOfContours]
    checks.expect("CFF " not in font and not outlined, "the OTB has no outlines", str(outlined))


def check_fontconfig(files):
    """fontconfig (through FreeType) reads the family, the style Regular (weight 80 is
    fontconfig's regular) and proportional spacing from every file; the outline fonts are
    scalable, the bitmap ones a fixed face of 15 pixels."""
    for font_format in ("bdf", "pcf", "otb", "ttf", "woff2", "ramp-ttf"):
        result = subprocess.run(
            ["fc-scan", "--format",
             "%{family}|%{style}|%{weight}|%{spacing:-0}|%{scalable}|%{pixelsize:-none}\\n",
             files[font_format]], capture_output=True, text=True, check=False)
        size = "True|none" if font_format in ("ttf", "woff2", "ramp-ttf") else "False|15"
        family = "VARNOK52 Ramp" if font_format.startswith("ramp") else "VARNOK52"
        checks.expect(result.stdout == f"{family}|Regular|80|0|{size}\n",
                      f"fc-scan reads the {font_format} font as {family} Regular, {size}",
                      f"{result.stdout!r} {result.stderr}")


def licence_copyright():
    """The copyright line of the project's LICENSE file."""
    with open(LICENSE, encoding="utf-8") as licence:
        lines = [line.strip() for line in licence if line.startswith("Copyright")]
    checks.expect(len(lines) == 1, "LICENSE has one copyright line", f"{len(lines)} lines")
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
            checks.expect(windows.get(name_id) == value,
                          f"{font_format}: name ID {name_id} is {value!r}",
                          repr(windows.get(name_id)))
        checks.expect("MIT licence" in windows.get(13, ""),
                      f"{font_format}: name ID 13 (licence) names the MIT licence",
                      repr(windows.get(13)))
        leaked = [value for value in names.values() for word in builder if word in value]
        checks.expect(not leaked, f"{font_format}: no name of the builder in its name table",
                      str(leaked))
        checks.expect(font["OS/2"].usWeightClass == 400 and font["OS/2"].fsSelection & 0x40,
                      f"{font_format}: Regular 400", f"weight {font['OS/2'].usWeightClass}, "
                      f"fsSelection {font['OS/2'].fsSelection:#x}")
        checks.expect(f"{font['head'].fontRevision:.1f}" == ".".join(version.split(".")[:2]),
                      f"{font_format}: the revision is the version's",
                      f"revision {font['head'].fontRevision}, version {version}")
        checks.expect("FFTM" not in font, f"{font_format}: no FontForge's own dated table")
    checks.expect(tables["ttf"] == tables["woff2"] == tables["otb"],
                  "the TTF, WOFF2 and OTB name tables are the same")

    bdf = bdf_properties(files["bdf"])
    for keyword, value in (("FAMILY_NAME", "VARNOK52"), ("WEIGHT_NAME", "Regular"),
                           ("FONT_VERSION", version), ("COPYRIGHT", copyright_line),
                           ("NOTICE", tables["ttf"].get((13, 3, 1, 0x409)))):
        checks.expect(bdf.get(keyword) == value, f"BDF {keyword} is {value!r}",
                      repr(bdf.get(keyword)))
    checks.expect(bdf.get("FONT", "").startswith("-Varnok52-VARNOK52-Regular-R-Normal--15-"),
                  "the BDF's XLFD name is VARNOK52 Regular at 15 pixels", repr(bdf.get("FONT")))


def check_pcf(work, files):
    pcf = os.path.join(work, "bdftopcf.pcf")
    result = subprocess.run(["bdftopcf", "-o", pcf, files["bdf"]], capture_output=True, check=False)
    checks.expect(result.returncode == 0 and not result.stderr, "bdftopcf compiles the BDF",
                  str(result.stderr))
    with open(pcf, "rb") as made, open(files["pcf"], "rb") as written:
        checks.expect(made.read() == written.read(), "bdftopcf's PCF is export --format pcf's")


def check_terminal_and_files(work):
    """Binary formats are refused on a terminal, BDF is not; -o FILE and > write the same bytes."""
    for font_format in ("pcf", "otb", "ttf", "woff2", "ramp-ttf", "ramp-woff2", "bdf", "flf",
                        "tlf"):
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
            checks.expect(result.returncode == 0 and shown.startswith(text_start),
                          f"export --format {font_format} to a terminal: shown",
                          f"status {result.returncode}, {error}")
            continue
        checks.expect(result.returncode == 2 and error.startswith("varnok52: ") and
                      error.count("\n") == 1 and not shown,
                      f"export --format {font_format} to a terminal: refused in one line, "
                      "status 2",
                      f"status {result.returncode}, {error!r}, {len(shown)} bytes shown")
    for font_format in ("ttf", "woff2"):
        path = os.path.join(work, "out." + font_format)
        checks.expect(run(["export", "--format", font_format, "-o", path]).returncode == 0,
                      f"export --format {font_format} -o FILE")
        redirected = os.path.join(work, "redirected." + font_format)
        with open(redirected, "wb") as out:
            subprocess.run([TOOL, "export", "--format", font_format], stdout=out, check=False)
        with open(path, "rb") as a, open(redirected, "rb") as b:
            checks.expect(a.read() == b.read() == exported(font_format),
                          f"{font_format}: -o FILE, > and standard output are the same")


def main():
    checks.require_tools("fc-scan", "bdftopcf", "pango-view")
    with tempfile.TemporaryDirectory() as work:
        files = {}
        for font_format in ("bdf", "pcf", "otb", "ttf", "woff2", "ramp-ttf", "ramp-woff2"):
            files[font_format] = os.path.join(work, "varnok52." + font_format)
            with open(files[font_format], "wb") as out:
                out.write(exported(font_format))
        decompressed = os.path.join(work, "woff2-decompressed.ttf")
        woff2 = TTFont(files["woff2"])
        checks.expect(woff2.flavor == "woff2", "the WOFF2 file is WOFF2")
        woff2.flavor = None
        woff2.save(decompressed)

        expected = {c: rendered(c, work) for c in CHARACTERS}
        expected[LINE] = rendered(LINE, work)
        compare_drawing("TTF", files["ttf"], 15, expected)
        compare_drawing("TTF", files["ttf"], 30, expected)
        compare_drawing("WOFF2", decompressed, 15, expected)
        compare_drawing("OTB", files["otb"], 15, expected, modes=("1",))
        check_bitmap_only(TTFont(files["otb"]))
        contours = check_outlines(TTFont(files["ttf"]), expected)
        check_size_against_fontforge(files["ttf"], work)
        check_metrics(files)
        check_pango(work, files)
        check_ramp(files, work, expected)
        check_fontconfig(files)
        check_identity(files)
        check_pcf(work, files)
        check_terminal_and_files(work)
    print(f"TTF, WOFF2, OTB and VARNOK52 Ramp: all {len(CHARACTERS)} glyphs in {contours} contours")
    checks.finish()


if __name__ == "__main__":
    main()
