#!/usr/bin/python3
"""`varnok52 sheet`: the font's specimen. The PNG holds a header line naming the font and its
metrics, then a grid whose cells hold every glyph once, in code point order, each over its code
point in hexadecimal; every glyph equals what `varnok52 render` draws for it, and the header and
the codes read back in a plain 5x7 face. Without -o the sheet is shown in a real terminal
(tmux); into a pipe it is text art.

The sheet draws glyphs and the header in colour 15, codes in 7 and the grid in 8.
Usage: sheet_test.py VARNOK52
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image

from check import Checks, wait_for
from terminal import is_symbol

TOOL = os.path.abspath(sys.argv[1])
CHARACTERS = [" "] + [chr(c) for first, last in (("0", "9"), ("A", "Z"), ("a", "z"))
                     for c in range(ord(first), ord(last) + 1)]
HEADER = "VARNOK52  15 PX  ASCENT 15  DESCENT 0  63 GLYPHS"
GLYPH, CODE, GRID = 15, 7, 8
checks = Checks()


# The colours the sheet (the VGA's own) and render (the demo's greys) show those indices in.
SHOWN = {0: (0, 0, 0), CODE: (170, 170, 170), GRID: (85, 85, 85), GLYPH: (255, 255, 255)}


def indices(path, colours=(0, CODE, GRID, GLYPH)):
    """Each pixel's colour index, told by its colour: the picture uses `colours` only (as a
    palette or, these being greys, greyscale PNG)."""
    picture = Image.open(path).convert("RGB")
    index_of = {SHOWN[c]: c for c in colours}
    return picture, [[index_of[picture.getpixel((x, y))] for x in range(picture.width)]
                     for y in range(picture.height)]


def cropped(points):
    """The points moved so that their bounding box starts at 0,0."""
    if not points:
        return frozenset()
    left = min(x for x, _ in points)
    top = min(y for _, y in points)
    return frozenset((x - left, y - top) for x, y in points)


def rendered(text, spacing, work):
    path = os.path.join(work, "render.png")
    result = subprocess.run([TOOL, "render", "--spacing", str(spacing), "--colour", "15", "-o",
                             path, "--", text], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        checks.require(False, f"render {text!r}", result.stderr)
    picture, pixels = indices(path, (0, GLYPH))
    return cropped({(x, y) for y in range(picture.height) for x in range(picture.width)
                    if pixels[y][x] != 0})


# The plain face the labels must read in: 5 x 7 pixels a character, one free column between.
PLAIN = {
    "0": (".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."),
    "1": ("..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "2": (".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"),
    "3": ("#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."),
    "4": ("...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."),
    "5": ("#####", "#....", "####.", "....#", "....#", "#...#", ".###."),
    "6": ("..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."),
    "7": ("#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."),
    "8": (".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."),
    "9": (".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."),
    "A": (".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "B": ("####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."),
    "C": (".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."),
    "D": ("####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."),
    "E": ("#####", "#....", "#....", "####.", "#....", "#....", "#####"),
    "F": ("#####", "#....", "#....", "####.", "#....", "#....", "#...."),
    "G": (".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"),
    "H": ("#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "K": ("#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"),
    "L": ("#....", "#....", "#....", "#....", "#....", "#....", "#####"),
    "N": ("#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"),
    "O": (".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "P": ("####.", "#...#", "#...#", "####.", "#....", "#....", "#...."),
    "R": ("####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"),
    "S": (".####", "#....", "#....", ".###.", "....#", "....#", "####."),
    "T": ("#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."),
    "V": ("#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."),
    "X": ("#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"),
    "Y": ("#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."),
    " ": (".....", ".....", ".....", ".....", ".....", ".....", "....."),
}


def read_plain(points):
    """The text the points spell in the plain face, from the leftmost ink on (? for a shape that
    is no character of it)."""
    if not points:
        return ""
    left = min(x for x, _ in points)
    top = min(y for _, y in points)
    right = max(x for x, _ in points)
    text = ""
    for start in range(left, right + 1, 6):
        shape = "".join("#" if (start + x, top + y) in points else "."
                        for y in range(7) for x in range(5))
        text += next((c for c, rows in PLAIN.items() if "".join(rows) == shape), "?")
    return text


def grid_lines(pixels, width, height):
    """Rows and columns that the grid colour crosses from end to end of the grid."""
    rows = [y for y in range(height) if sum(p == GRID for p in pixels[y]) > width // 2]
    top, bottom = rows[0], rows[-1]
    columns = [x for x in range(width)
               if all(pixels[y][x] == GRID for y in range(top, bottom + 1))]
    return rows, columns


def check_png(work):
    path = os.path.join(work, "sheet.png")
    result = subprocess.run([TOOL, "sheet", "-o", path], capture_output=True, text=True,
                            check=False)
    checks.require(result.returncode == 0 and not result.stderr, "sheet -o: status 0, no error",
                   f"status {result.returncode}, {result.stderr}")
    picture, pixels = indices(path)
    width, height = picture.size
    rows, columns = grid_lines(pixels, width, height)
    checks.expect(len(rows) >= 2 and len(columns) >= 2, "a grid", f"rows {rows}, columns {columns}")

    header = {(x, y) for y in range(rows[0]) for x in range(width) if pixels[y][x] == GLYPH}
    checks.expect(read_plain(header) == HEADER, f"the header reads {HEADER!r}",
                  repr(read_plain(header)))

    cells = []
    for top, bottom in zip(rows, rows[1:]):
        for left, right in zip(columns, columns[1:]):
            inside = [(x, y, pixels[y][x]) for y in range(top + 1, bottom)
                      for x in range(left + 1, right)]
            glyph = {(x, y) for x, y, p in inside if p == GLYPH}
            code = {(x, y) for x, y, p in inside if p == CODE}
            stray = {p for _, _, p in inside} - {0, GLYPH, CODE}
            if stray:
                checks.expect(False, f"cell at {left},{top} holds only glyph and code", f"{stray}")
            cells.append((glyph, code))
    filled = [cell for cell in cells if cell[0] or cell[1]]
    checks.expect(len(filled) == len(CHARACTERS), f"{len(CHARACTERS)} cells hold something",
                  f"{len(filled)} do")
    checks.expect(all(not glyph and not code for glyph, code in cells[len(CHARACTERS):]),
                  "the cells after the last glyph are empty")
    for character, (glyph, code) in zip(CHARACTERS, cells):
        label = f"{ord(character):02X}"
        checks.expect(cropped(glyph) == rendered(character, 0, work) and
                      read_plain(code) == label and
                      (not glyph or min(y for _, y in code) > max(y for _, y in glyph)),
                      f"cell {label} holds {character!r} as render draws it over {label}")

    same = os.path.join(work, "stdout.png")
    with open(same, "wb") as out:
        subprocess.run([TOOL, "sheet", "-o", "-"], stdout=out, check=False)
    with open(path, "rb") as a, open(same, "rb") as b:
        checks.expect(a.read() == b.read(), "sheet -o - writes the picture of sheet -o FILE")
    # As render does: into a pipe, text art of the same picture.
    piped = subprocess.run([TOOL, "sheet"], capture_output=True, text=True, check=False)
    art = subprocess.run([TOOL, "sheet", "--format", "txt", "-o", "-"], capture_output=True,
                         text=True, check=False)
    rows = piped.stdout.split("\n")
    checks.expect(piped.returncode == 0 and not piped.stderr and len(rows) - 1 == (height + 1) // 2
                  and piped.stdout == art.stdout and max(map(len, rows)) <= width,
                  "sheet into a pipe: its text art, two pixel rows a line",
                  f"status {piped.returncode}, {len(rows)} rows, {piped.stderr!r}")


def check_terminal(work):
    """Without -o, in tmux (no sixel or kitty graphics there), the sheet appears as symbols."""
    checks.require_tools("tmux", "dash")
    server = ["tmux", "-L", f"varnok52-sheet-{os.getpid()}", "-f", "/dev/null"]
    script = f"cd {work}; {TOOL} sheet 2> err; echo $? > status; exec sleep 600"
    subprocess.run(server + ["new-session", "-d", "-s", "sheet", "-x", "200", "-y", "60",
                             "dash", "-c", script], check=True)
    try:
        status = os.path.join(work, "status")
        checks.expect(wait_for(lambda: os.path.exists(status) and os.path.getsize(status) > 0),
                      "sheet in tmux finishes")
        shown = subprocess.run(server + ["capture-pane", "-p", "-t", "sheet"], capture_output=True,
                               text=True, check=False).stdout
        with open(status, encoding="ascii") as code:
            with open(os.path.join(work, "err"), encoding="utf-8") as err:
                outcome = (code.read().strip(), err.read())
        checks.expect(outcome == ("0", ""), "sheet in tmux: status 0, no error", f"{outcome}")
        checks.expect(sum(is_symbol(c) for c in shown) > 100, "sheet in tmux shows the picture",
                      shown)
    finally:
        subprocess.run(server + ["kill-server"], check=False)


def main():
    with tempfile.TemporaryDirectory() as work:
        check_png(work)
        check_terminal(work)
    checks.finish()


if __name__ == "__main__":
    main()
