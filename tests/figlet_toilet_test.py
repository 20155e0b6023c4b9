#!/usr/bin/python3
"""The FIGfont and the toilet font in the real figlet and toilet: each line of text they draw with
`-f varnok52` is the picture `varnok52 render` draws by default (the FIGfont's '#' its lit pixels,
15 rows; the toilet font's half blocks its `--format txt`, 8 rows), then the blank rows of the
renderer's line gap (5 pixel rows, 2 half-block rows), so that lines stand as far apart, at full
width, characters without a glyph skipped by both. The fonts are read from FONT_DIR (where they are installed) and
must be what `varnok52 export` writes.

Usage: figlet_toilet_test.py VARNOK52 FONT_DIR
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image

from check import Checks

TOOL = os.path.abspath(sys.argv[1])
FONT_DIR = os.path.abspath(sys.argv[2])
TEXTS = [
    "HELLO",
    "Hello World",
    "The VARNOK52 font 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
    "Hi, 2!",  # ',' and '!' have no glyph: nothing drawn, the pen not moved
    "A  B",  # two spaces
]
# Wide enough that neither program wraps the longest line.
WIDTH = "10000"

checks = Checks()


def tool(*args):
    result = subprocess.run([TOOL, *args], capture_output=True, check=False)
    if result.returncode != 0:
        checks.require(False, f"varnok52 {' '.join(args)}", result.stderr.decode())
    return result.stdout


def drawn(program, text):
    result = subprocess.run([program, "-d", FONT_DIR, "-f", "varnok52", "-w", WIDTH, text],
                            capture_output=True, check=False)
    if not checks.expect(result.returncode == 0 and not result.stderr,
                         f"{program} -f varnok52 {text!r}: status 0, no error",
                         f"status {result.returncode}, {result.stderr.decode()}"):
        return []
    return [line.rstrip() for line in result.stdout.decode("utf-8").split("\n")[:-1]]


def render_pixels(text, work):
    path = os.path.join(work, "render.png")
    tool("render", "--quiet", "--colour", "15", "-o", path, "--", text)
    picture = Image.open(path)
    return {(x, y) for y in range(picture.height) for x in range(picture.width)
            if picture.getpixel((x, y)) != 0}


def check_files():
    """The installed fonts are the exported ones; the FIGfont is ASCII and full width."""
    # Height (a line of text with the gap below it) and baseline.
    for font_format, signature in (("flf", b"flf2a$ 20 15 "), ("tlf", b"tlf2a$ 10 8 ")):
        path = os.path.join(FONT_DIR, "varnok52." + font_format)
        with open(path, "rb") as installed:
            content = installed.read()
        checks.expect(content == tool("export", "--format", font_format),
                      f"{path} is what export --format {font_format} writes")
        header = content.split(b"\n")[0].split()
        checks.expect(content.startswith(signature) and header[4] == b"-1",
                      f"{path}: the header says a full-width font of the stated height",
                      str(header))
        if font_format == "flf":
            checks.expect(content.isascii(), f"{path} is ASCII")


def main():
    checks.require_tools("figlet", "toilet")
    check_files()
    with tempfile.TemporaryDirectory() as work:
        for text in TEXTS:
            lines = drawn("figlet", text)
            pixels = {(x, y) for y, line in enumerate(lines) for x, c in enumerate(line)
                      if c == "#"}
            others = {c for line in lines for c in line} - {"#", " "}
            want = render_pixels(text, work)
            checks.expect(len(lines) == 20 and not any(lines[15:]) and not others
                          and pixels == want, f"figlet draws {text!r} as varnok52 render",
                          "\n" + "\n".join(lines))

            lines = drawn("toilet", text)
            want = tool("render", "--quiet", "--width", "0", "--format", "txt", "--",
                        text).decode().split("\n")
            checks.expect(lines == want[:-1] + ["", ""],
                          f"toilet draws {text!r} as varnok52 render --format txt",
                          "\n" + "\n".join(lines) + "\nrender:\n" + "\n".join(want))
    checks.finish()


if __name__ == "__main__":
    main()
