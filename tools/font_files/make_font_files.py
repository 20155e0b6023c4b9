#!/usr/bin/python3
"""Builds the installable font files from the BDF font that the build exported.

TrueType and WOFF2: each glyph's pixels traced as outlines, one contour round each connected
shape (pixels touching at a corner connected too) and one round each hole, none overlapping, one pixel 64 units, so at the BDF's
pixel size every edge lies on the pixel grid. The line is the BDF's: its ascent over its descent
(the renderer's line gap), in every table renderers read it from.
VARNOK52 Ramp (TrueType and WOFF2): the same glyphs as a colour font (COLR version 0 and CPAL),
each glyph row a layer of its own painted with that row's colour of the demo's ramps: palette 0
the top-down ramp, palette 1 the bottom-up one, both read from RAMPS.
OTB: the BDF's one strike as a bitmap-only OpenType font, written by FontForge (its empty
outline tables removed).

Every file says the same about itself (name, style, version, copyright, licence), all taken from
the BDF, and every date in them is SOURCE_DATE_EPOCH (the build sets it), so the bytes are the
same on every build of the same sources, whoever builds them where.

Usage: make_font_files.py BDF RAMPS --ttf FILE --woff2 FILE --otb FILE --ramp-ttf FILE
                          --ramp-woff2 FILE
"""

import argparse
import os
import sys

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import ttProgram

PixelUnits = 64
# Up to this size the font is drawn without smoothing: 15 and 30 pixels per em (the pixel
# grid and its double) stay crisp; larger sizes are smoothed as usual.
CrispUpToPpem = 44
# Our own OS/2 vendor ID.
VendorId = "VK52"
RampFamilySuffix = " Ramp"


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


def lit_pixels(glyph, rows=None):
    """The glyph's lit pixels (x, y), y upwards from the baseline, of all its rows or of those
    numbered (top row 0) in `rows`."""
    top = glyph.bottom + len(glyph.rows)
    return {(glyph.left + x, top - 1 - r) for r, row in enumerate(glyph.rows)
            if rows is None or r in rows for x, lit in enumerate(row) if lit}


def contours(pixels):
    """The outlines of a set of pixels as closed lists of corners, clockwise round each shape
    (what TrueType fills) and anticlockwise round each hole, without points in the middle of a
    straight edge, each starting at its lowest corner (the leftmost of those). Pixels touching
    at a corner only belong to one shape, whose contour passes that corner twice."""
    outgoing = {}  # corner -> the corners the boundary goes on to from it
    for x, y in pixels:
        # Each side with no lit pixel beyond it, directed so that the pixel lies to its right.
        for neighbour, start, end in (((x - 1, y), (x, y), (x, y + 1)),
                                      ((x, y + 1), (x, y + 1), (x + 1, y + 1)),
                                      ((x + 1, y), (x + 1, y + 1), (x + 1, y)),
                                      ((x, y - 1), (x + 1, y), (x, y))):
            if neighbour not in pixels:
                outgoing.setdefault(start, []).append(end)
    # A loop starts where it passes once, so that it ends where it started.
    meeting = {corner for corner, ends in outgoing.items() if len(ends) > 1}
    loops = []
    while outgoing:
        first = min(corner for corner in outgoing if corner not in meeting)
        corners = [first]
        corner = first
        direction = None
        while True:
            ends = outgoing[corner]
            if direction is None or len(ends) == 1:
                end = ends[0]
            else:
                # Where two pixels meet at a corner only, turn left: on to the other pixel, so
                # that a diagonal stroke is one shape, as it looks.
                left = (corner[0] - direction[1], corner[1] + direction[0])
                end = left if left in ends else ends[0]
            ends.remove(end)
            if not ends:
                del outgoing[corner]
            direction = (end[0] - corner[0], end[1] - corner[1])
            corner = end
            if corner == first:
                break
            corners.append(corner)
        corners = without_straight_points(corners)
        lowest = min(range(len(corners)), key=lambda i: (corners[i][1], corners[i][0]))
        loops.append(corners[lowest:] + corners[:lowest])
    return sorted(loops)


def without_straight_points(corners):
    kept = []
    for i, corner in enumerate(corners):
        before = corners[i - 1]
        after = corners[(i + 1) % len(corners)]
        straight = (before[0] == corner[0] == after[0]) or (before[1] == corner[1] == after[1])
        if not straight:
            kept.append(corner)
    return kept


def outline(pixels):
    pen = TTGlyphPen(None)
    for corners in contours(pixels):
        pen.moveTo((corners[0][0] * PixelUnits, corners[0][1] * PixelUnits))
        for x, y in corners[1:]:
            pen.lineTo((x * PixelUnits, y * PixelUnits))
        pen.closePath()
    return pen.glyph()


class Line:
    """The BDF's vertical facts: its pixel size, ascent and descent, in pixels."""

    def __init__(self, properties):
        self.em = int(properties["PIXEL_SIZE"])
        self.ascent = int(properties["FONT_ASCENT"])
        self.descent = int(properties["FONT_DESCENT"])


def notdef_pixels(line, advance):
    """An empty box as high as the line's ascent and one pixel in from the advance: what a
    renderer shows for a character we lack."""
    return {(x, y) for x in range(1, advance - 1) for y in range(line.ascent)
            if x in (1, advance - 2) or y in (0, line.ascent - 1)}


def identity(properties, family):
    """What every file says about itself, from the BDF: one name, style, version, copyright,
    licence and unique ID."""
    style = properties["WEIGHT_NAME"]
    version = properties["FONT_VERSION"]
    postscript = family.replace(" ", "")
    return {
        "copyright": properties["COPYRIGHT"],
        "familyName": family,
        "styleName": style,
        "uniqueFontIdentifier": f"{postscript}-{style} {version}",
        "fullName": f"{family} {style}",
        "version": f"Version {version}",
        "psName": f"{postscript}-{style}",
        "licenseDescription": properties["NOTICE"],
    }


def font_revision(properties):
    major, minor = properties["FONT_VERSION"].split(".")[:2]
    return float(f"{major}.{minor}")


def space_advance(glyphs):
    return next(g.advance for g in glyphs if g.encoding == ord(" "))


def build_outline_font(properties, glyphs, family, layers=None):
    """The TrueType font of the glyphs; with `layers` (glyph name to its layers, each a glyph name,
    its pixels where the layer first comes, else None, and its palette index) the same font with
    those as its colour layers."""
    line = Line(properties)
    em = line.em * PixelUnits
    ascent = line.ascent * PixelUnits
    descent = line.descent * PixelUnits
    shapes = {g.name: outline(lit_pixels(g)) for g in glyphs}
    advances = {g.name: g.advance * PixelUnits for g in glyphs}
    notdef_advance = space_advance(glyphs)
    shapes[".notdef"] = outline(notdef_pixels(line, notdef_advance))
    advances[".notdef"] = notdef_advance * PixelUnits
    order = [".notdef"] + [g.name for g in glyphs]
    for glyph_layers in (layers or {}).values():
        for name, pixels, _ in glyph_layers:
            if pixels is not None:  # the first glyph to use this layer
                shapes[name] = outline(pixels)
                advances[name] = 0  # a layer is drawn at its base glyph's pen
                order.append(name)

    builder = FontBuilder(em, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({g.encoding: g.name for g in glyphs})
    builder.setupGlyf(shapes)
    glyf = builder.font["glyf"]
    metrics = {}
    for name in order:
        shape = glyf[name]
        shape.recalcBounds(glyf)
        # FreeType places a glyph by its left side bearing: it must be the outline's xMin.
        metrics[name] = (advances[name], shape.xMin if shape.numberOfContours else 0)
    builder.setupHorizontalMetrics(metrics)
    # One line is the ascent over the descent, the same in hhea, OS/2's typographic metrics
    # (which USE_TYPO_METRICS, fsSelection bit 7, makes the ones to use) and its win metrics, so
    # that every renderer sets lines as far apart and clips nothing.
    builder.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    builder.setupHead(unitsPerEm=em, fontRevision=font_revision(properties))
    builder.setupNameTable(identity(properties, family))
    # Regular (bit 6) and USE_TYPO_METRICS (bit 7).
    builder.setupOS2(version=4, fsSelection=0x00C0, usWeightClass=400, sTypoAscender=ascent,
                     sTypoDescender=-descent, sTypoLineGap=0, usWinAscent=ascent,
                     usWinDescent=descent, sCapHeight=ascent, sxHeight=ascent,
                     achVendID=VendorId, fsType=0)
    builder.setupPost(isFixedPitch=0)
    gasp = newTable("gasp")
    gasp.version = 1
    # No grid-fitting and no smoothing up to CrispUpToPpem; everything on above it.
    gasp.gaspRange = {CrispUpToPpem: 0x0000, 0xFFFF: 0x000F}
    builder.font["gasp"] = gasp
    # A font without any TrueType instructions is given to FreeType's autohinter, which moves
    # the edges off the pixel grid (at 30 pixels per em, rows of 1, 2, 7 and 8 go missing).
    # A control program makes it a hinted font whose glyphs need no hints: drawn as they are,
    # with smart dropout control (SCANCTRL 511, SCANTYPE 4) as hinted fonts commonly set it.
    prep = newTable("prep")
    prep.program = ttProgram.Program()
    prep.program.fromAssembly(["PUSHW[ ]", "511", "SCANCTRL[ ]", "PUSHB[ ]", "4", "SCANTYPE[ ]"])
    builder.font["prep"] = prep
    builder.font["maxp"].maxStackElements = 1
    return builder.font


def read_ramps(path):
    """The ramps' palettes from RAMPS: colour code to the rows' colours, top row first."""
    ramps = {}
    with open(path, encoding="ascii") as text:
        for row in text:
            if row.startswith("#") or not row.strip():
                continue
            code, *colours = row.split()
            ramps[int(code)] = [tuple(int(c[i:i + 2], 16) / 255 for i in (0, 2, 4)) + (1.0,)
                                for c in colours]
    return ramps


def build_ramp_font(properties, glyphs, ramps):
    """VARNOK52 Ramp: each glyph's rows as layers, row r painted with palette entry r; palette 0
    the top-down ramp (1001), palette 1 the bottom-up one (2001). Renderers without colour fonts
    draw the plain glyph underneath."""
    layers = {}
    # One layer glyph for each row's pixels, shared by every glyph with the same row: 362 layers
    # instead of 930.
    shared = {}
    for glyph in glyphs:
        layers[glyph.name] = []
        for r, row in enumerate(glyph.rows):
            if not any(row):
                continue
            pixels = lit_pixels(glyph, {r})
            key = (r, frozenset(pixels))
            if key not in shared:
                shared[key] = f"row{r}.{sum(1 for other, _ in shared if other == r)}"
                layers[glyph.name].append((shared[key], pixels, r))
            else:
                layers[glyph.name].append((shared[key], None, r))
    font = build_outline_font(properties, glyphs, properties["FAMILY_NAME"] + RampFamilySuffix,
                              layers)
    font["COLR"] = buildCOLR({base: [(name, index) for name, _, index in glyph_layers]
                              for base, glyph_layers in layers.items() if glyph_layers},
                             version=0)
    font["CPAL"] = buildCPAL([ramps[1001], ramps[2001]],
                             paletteLabels=["Top-down ramp (1001)", "Bottom-up ramp (2001)"],
                             nameTable=font["name"])
    return font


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
    for field in ("usWeightClass", "fsSelection", "achVendID"):
        setattr(os2, field, getattr(outline_font["OS/2"], field))
    # The same line as the outline font's, in the em of this one.
    line = Line(properties)
    scale = otb["head"].unitsPerEm / line.em
    ascent = round(line.ascent * scale)
    descent = round(line.descent * scale)
    otb["hhea"].ascent, otb["hhea"].descent, otb["hhea"].lineGap = ascent, -descent, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    otb["head"].fontRevision = font_revision(properties)
    save(otb, otb_path)


def main():
    parser = argparse.ArgumentParser(description="Builds TTF, WOFF2 and OTB from the BDF font.")
    parser.add_argument("bdf")
    parser.add_argument("ramps")
    for output in ("ttf", "woff2", "otb", "ramp-ttf", "ramp-woff2"):
        parser.add_argument("--" + output, required=True)
    arguments = parser.parse_args()

    properties, glyphs = read_bdf(arguments.bdf)
    font = build_outline_font(properties, glyphs, properties["FAMILY_NAME"])
    save(font, arguments.ttf)
    save(font, arguments.woff2, flavor="woff2")
    ramp = build_ramp_font(properties, glyphs, read_ramps(arguments.ramps))
    save(ramp, arguments.ramp_ttf)
    save(ramp, arguments.ramp_woff2, flavor="woff2")
    build_otb(arguments.bdf, arguments.otb, font, properties)


if __name__ == "__main__":
    main()
