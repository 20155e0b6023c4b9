#!/usr/bin/python3
"""Builds the installable font files from the BDF font that the build exported.

TrueType and WOFF2: each glyph's pixels merged into non-overlapping rectangles, one pixel 64
units and the em 15 pixels, so at 15 pixels per em every edge lies on the pixel grid.
OTB: the BDF's one strike as a bitmap-only OpenType font, written by FontForge (its empty
outline tables removed).

Every file says the same about itself (name, style, version, copyright, licence), all taken from
the BDF, and every date in them is SOURCE_DATE_EPOCH (the build sets it), so the bytes are the
same on every build of the same sources, whoever builds them where.

Usage: make_font_files.py BDF --ttf FILE --woff2 FILE --otb FILE
"""

import argparse
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

PixelUnits = 64
EmPixels = 15
# Up to this size the font is drawn without smoothing: 15 and 30 pixels per em (the pixel
# grid and its double) stay crisp; larger sizes are smoothed as usual.
CrispUpToPpem = 44


class Glyph:
    def __init__(self, name):
        self.name = name
        self.encoding = -1
        self.advance = 0
        self.left = 0
        self.bottom = 0
        self.width = 0
        self.rows = []  # top row first, each a list of 0/1 of length width


def read_bdf(path):
    """The BDF's properties (name to value, quotes removed) and its glyphs."""
    properties = {}
    glyphs = []
    glyph = None
    in_properties = False
    bitmap = None
    with open(path, encoding="ascii") as bdf:
        for line in bdf:
            fields = line.split()
            if not fields:
                continue
            keyword = fields[0]
            if keyword == "STARTPROPERTIES":
                in_properties = True
            elif keyword == "ENDPROPERTIES":
                in_properties = False
            elif in_properties:
                properties[keyword] = line[len(keyword):].strip().strip('"')
            elif keyword == "STARTCHAR":
                glyph = Glyph(fields[1])
            elif keyword == "ENCODING":
                glyph.encoding = int(fields[1])
            elif keyword == "DWIDTH":
                glyph.advance = int(fields[1])
            elif keyword == "BBX":
                glyph.width, _, glyph.left, glyph.bottom = map(int, fields[1:5])
            elif keyword == "BITMAP":
                bitmap = []
            elif keyword == "ENDCHAR":
                glyph.rows = bitmap
                glyphs.append(glyph)
                glyph, bitmap = None, None
            elif bitmap is not None:
                bits = int(keyword, 16)
                count = len(keyword) * 4
                bitmap.append([(bits >> (count - 1 - x)) & 1 for x in range(glyph.width)])
    return properties, glyphs


def rectangles(glyph):
    """The glyph's pixels as non-overlapping rectangles (x0, y0, x1, y1) in pixels, y upwards:
    each row's runs, a run joined to the one above when both span the same columns."""
    done = []
    open_runs = {}  # (x0, x1) -> [x0, y0, x1, y1] still growing downwards
    top = glyph.bottom + len(glyph.rows)
    for r, row in enumerate(glyph.rows):
        y1 = top - r
        runs = []
        x = 0
        while x < glyph.width:
            if row[x]:
                start = x
                while x < glyph.width and row[x]:
                    x += 1
                runs.append((glyph.left + start, glyph.left + x))
            else:
                x += 1
        growing = {}
        for run in runs:
            box = open_runs.pop(run, None) or [run[0], y1, run[1], y1]
            box[1] = y1 - 1
            growing[run] = box
        done.extend(open_runs.values())
        open_runs = growing
    done.extend(open_runs.values())
    return sorted(tuple(box) for box in done)


def outline(glyph):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in rectangles(glyph):
        x0, y0, x1, y1 = (v * PixelUnits for v in (x0, y0, x1, y1))
        # Clockwise, as TrueType wants filled contours.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def notdef():
    """An empty box as wide as a capital: what a renderer shows for a character we lack."""
    pen = TTGlyphPen(None)
    outer = (1, 0, 9, 15)
    inner = (2, 1, 8, 14)
    for (x0, y0, x1, y1), clockwise in ((outer, True), (inner, False)):
        x0, y0, x1, y1 = (v * PixelUnits for v in (x0, y0, x1, y1))
        corners = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not clockwise:
            corners.reverse()
        pen.moveTo(corners[0])
        for corner in corners[1:]:
            pen.lineTo(corner)
        pen.closePath()
    return pen.glyph(), 10 * PixelUnits


def identity(properties):
    """What every file says about itself, from the BDF: one name, style, version, copyright,
    licence and unique ID."""
    family = properties["FAMILY_NAME"]
    style = properties["WEIGHT_NAME"]
    version = properties["FONT_VERSION"]
    return {
        "copyright": properties["COPYRIGHT"],
        "familyName": family,
        "styleName": style,
        "uniqueFontIdentifier": f"{family}-{style} {version}",
        "fullName": f"{family} {style}",
        "version": f"Version {version}",
        "psName": f"{family}-{style}",
        "licenseDescription": properties["NOTICE"],
    }


def font_revision(properties):
    major, minor = properties["FONT_VERSION"].split(".")[:2]
    return float(f"{major}.{minor}")


def build_outline_font(properties, glyphs):
    em = EmPixels * PixelUnits
    order = [".notdef"] + [g.name for g in glyphs]
    shapes = {g.name: outline(g) for g in glyphs}
    shapes[".notdef"], notdef_advance = notdef()

    builder = FontBuilder(em, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({g.encoding: g.name for g in glyphs})
    builder.setupGlyf(shapes)
    advances = {g.name: g.advance * PixelUnits for g in glyphs}
    advances[".notdef"] = notdef_advance
    glyf = builder.font["glyf"]
    metrics = {}
    for name in order:
        shape = glyf[name]
        shape.recalcBounds(glyf)
        # FreeType places a glyph by its left side bearing: it must be the outline's xMin.
        metrics[name] = (advances[name], shape.xMin if shape.numberOfContours else 0)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=em, descent=0, lineGap=0)
    builder.setupHead(unitsPerEm=em, fontRevision=font_revision(properties))
    builder.setupNameTable(identity(properties))
    # Regular, and the typographic metrics are the line's: 15 pixels, nothing below the baseline.
    builder.setupOS2(version=4, fsSelection=0x00C0, usWeightClass=400, sTypoAscender=em,
                     sTypoDescender=0, sTypoLineGap=0, usWinAscent=em, usWinDescent=0,
                     sCapHeight=em, sxHeight=em, achVendID="    ", fsType=0)
    builder.setupPost(isFixedPitch=0)
    gasp = newTable("gasp")
    gasp.version = 1
    # No grid-fitting and no smoothing up to CrispUpToPpem; everything on above it.
    gasp.gaspRange = {CrispUpToPpem: 0x0000, 0xFFFF: 0x000F}
    builder.font["gasp"] = gasp
    return builder.font


def source_date():
    """SOURCE_DATE_EPOCH as a TrueType date (seconds since 1904)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        sys.exit("make_font_files.py: SOURCE_DATE_EPOCH is not set")
    return int(epoch) + 2082844800


def save(font, path, flavor=None):
    font.flavor = flavor
    font.recalcTimestamp = False
    font["head"].created = font["head"].modified = source_date()
    font.save(path, reorderTables=True)


def build_otb(bdf_path, otb_path, outline_font, properties):
    import fontforge  # pylint: disable=import-outside-toplevel

    font = fontforge.open(bdf_path)
    font.generate(otb_path)
    font.close()
    # FontForge leaves an empty 'glyf' with a 'loca' too short for its glyphs: a bitmap-only
    # font has neither, and 'maxp' then only counts the glyphs.
    otb = TTFont(otb_path)
    del otb["glyf"], otb["loca"]
    otb["maxp"].tableVersion = 0x00005000
    # FontForge names the font its own way (the builder's user name, its own version format,
    # unique ID and date, and a table of its own with its build date): the TrueType font's
    # identity replaces all of that, so every format says the same.
    if "FFTM" in otb:
        del otb["FFTM"]
    otb["name"] = outline_font["name"]
    os2 = otb["OS/2"]
    os2.usWeightClass = outline_font["OS/2"].usWeightClass
    os2.fsSelection = outline_font["OS/2"].fsSelection
    os2.achVendID = outline_font["OS/2"].achVendID
    otb["head"].fontRevision = font_revision(properties)
    save(otb, otb_path)


def main():
    parser = argparse.ArgumentParser(description="Builds TTF, WOFF2 and OTB from the BDF font.")
    parser.add_argument("bdf")
    parser.add_argument("--ttf", required=True)
    parser.add_argument("--woff2", required=True)
    parser.add_argument("--otb", required=True)
    arguments = parser.parse_args()

    properties, glyphs = read_bdf(arguments.bdf)
    font = build_outline_font(properties, glyphs)
    save(font, arguments.ttf)
    save(font, arguments.woff2, flavor="woff2")
    build_otb(arguments.bdf, arguments.otb, font, properties)


if __name__ == "__main__":
    main()
