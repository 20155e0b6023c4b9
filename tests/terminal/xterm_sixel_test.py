#!/usr/bin/env python3
"""varnok52-demo in real sixel terminals under an Xvfb of our own: xterm as a VT340 with room
for 1:1 and then resized live to 80x24, at xterm's default 80x24 and at 100x40; mlterm with room
for 1:1 and too small for it. The screenshot holds the whole demo screen from its top: 1:1 each
colour within one percent step of the PNG's, scaled the PNG area-averaged into its colours.
Usage: xterm_sixel_test.py DEMO TOOL"""
import os
import subprocess
import sys
import tempfile

import pixels
from check import Checks, wait_for
from terminal import end_with_key
from xserver import XServer

checks = Checks()
checks.require_tools("Xvfb", "xterm", "mlterm", "xdotool", "import", "convert", "identify", "dash",
                     "stty")
DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
TOLERANCE = 2  # a percent step of the sixel registers


# A light theme, Debian's xterm default spelt out: a banner takes these colours, with no box.
LIGHT = pixels.theme("black", "white")


def xterm(geometry, script):
    return ["xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
            "XTerm*numColorRegisters: 256", "-fg", "black", "-bg", "white", "-geometry",
            f"{geometry}+0+0", "-e", "dash", "-c", script]


def mlterm(geometry, script):
    return ["mlterm", "-g", f"{geometry}+0+0", "-e", "dash", "-c", script]


def check_picture(label, display, folder, winsize, png_path):
    width, height = pixels.placement(winsize, 640, 480, sixel=True)
    picture = pixels.expected_picture(png_path, width, height)
    shot = f"{folder}/shot.png"
    place = wait_for(lambda: pixels.find_picture(pixels.screenshot(display, shot), picture),
                     timeout=15, step=0.3)
    checks.expect(place is not None,
                  f"{label}: the demo screen shows from its top, {width}x{height}")
    if place:
        wrong = pixels.count_differences(pixels.screenshot(display, shot), picture, place)
        # A percent step is 2.55 levels; a colour sent as the nearest percent is within half.
        # Scaled, a pixel whose area lies halfway between two colours may go either way.
        allowed = 0 if width >= 640 else width * height // 200
        checks.expect(wrong <= allowed, f"{label}: the whole screen, title to prompt, each "
                      "pixel within one percent step of the expected colour",
                      f"{wrong} of {width * height} pixels differ")


def check_block_banner(display, start, png_path):
    """`render --terminal-mode blocks HI` in the light xterm: the screenshot only the theme's
    black and white (no box), and each cell half dark exactly where the model has ink."""
    folder = tempfile.mkdtemp(prefix="varnok52-blocks-")
    label = "xterm 80x24 -fg black -bg white render --terminal-mode blocks HI"
    terminal = start(f"cd {folder}; {pixels.WINSIZE} > winsize; env -u DISPLAY {TOOL} render "
                     "--terminal-mode blocks HI; echo > done; exec sleep 600")
    try:
        checks.expect(wait_for(lambda: os.path.exists(f"{folder}/done"), timeout=20),
                      f"{label}: ends")
        rows, columns, pixel_width, pixel_height = map(int, open(f"{folder}/winsize").read().split())
        cell = (pixel_width // columns, pixel_height // rows)
        width, height, model = pixels.rgb_pixels(png_path)
        shot_width, _, shot = wait_for(
            lambda: (taken := pixels.screenshot(display, f"{folder}/shot.png"))
            and any(taken[2][(12 * taken[0] + x) * 3:][:3] == b"\0\0\0" for x in range(1, 40))
            and taken,
            timeout=15, step=0.3)
        at = lambda x, y: tuple(shot[(y * shot_width + x) * 3:][:3])  # noqa: E731
        # The picture's corner: its first pixel is ink, the first dark one inside the frame.
        left = next(x for x in range(1, 40) if at(x, 12) == (0, 0, 0))
        top = next(y for y in range(1, 40) if at(left, y) == (0, 0, 0))
        area = {at(x, y) for y in range(top, top + (height + 1) // 2 * cell[1])
                for x in range(left, left + width * cell[0])}
        checks.expect(area <= {(0, 0, 0), (255, 255, 255)}, f"{label}: black on white only",
                      f"{sorted(area)[:4]}")
        wrong = 0
        for y in range(height):
            for x in range(width):
                ink = model[(y * width + x) * 3] > 128
                shown = at(left + x * cell[0] + cell[0] // 2,
                           top + (y // 2) * cell[1] + (cell[1] // 4 if y % 2 == 0 else cell[1] * 3 // 4))
                wrong += ink != (shown == (0, 0, 0))
        checks.expect(wrong == 0, f"{label}: the dark half cells are the glyphs", f"{wrong} differ")
    finally:
        terminal.kill()
        terminal.wait()
        subprocess.run(["rm", "-rf", folder])


def run_case(display, environment, terminal_command, geometry, png_path, resize_to=None):
    folder = tempfile.mkdtemp(prefix="varnok52-xterm-")
    # The demo itself sees no window system, so the terminal is its display.
    script = (f"cd {folder}; {pixels.WINSIZE} > winsize; stty -g > before; "
              f"env -u DISPLAY {DEMO}; echo $? > status; stty -g > after; exec sleep 600")
    terminal = subprocess.Popen(terminal_command(geometry, script), env=environment,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    label = f"{terminal_command.__name__} {geometry}"
    try:
        wait_for(lambda: os.path.exists(f"{folder}/winsize")
                 and open(f"{folder}/winsize").read().strip())
        winsize = tuple(map(int, open(f"{folder}/winsize").read().split()))
        checks.expect(winsize[2] > 0, f"{label}: the terminal tells its size in pixels",
                      str(winsize))
        check_picture(label, display, folder, winsize, png_path)
        if resize_to:
            # A live resize, in cells: the same cells, fewer of them.
            columns, rows = map(int, resize_to.split("x"))
            window = subprocess.run(["xdotool", "search", "--class", "xterm"], env=environment,
                                    capture_output=True, text=True).stdout.split()[0]
            subprocess.run(["xdotool", "windowsize", "--usehints", window, str(columns),
                            str(rows)], env=environment)
            border = (winsize[2] % winsize[1], winsize[3] % winsize[0])
            cell = (winsize[2] // winsize[1], winsize[3] // winsize[0])
            resized = (rows, columns, columns * cell[0] + border[0], rows * cell[1] + border[1])
            check_picture(f"{label} resized to {resize_to}", display, folder, resized, png_path)
        end_with_key(checks, label, folder, environment)
    finally:
        terminal.kill()
        terminal.wait()
        subprocess.run(["rm", "-rf", folder])


def main():
    folder = tempfile.mkdtemp(prefix="varnok52-xterm-")
    server = XServer(1280, 1024)
    checks.require(server.name, "Xvfb starts")
    environment = dict(os.environ, DISPLAY=server.name)
    environment.pop("COLORTERM", None)
    try:
        subprocess.run([TOOL, "screenshot", f"{folder}/demo.png"], check=True)
        hi = {scale: f"{folder}/hi{scale}.png" for scale in (1, 2)}
        for scale, path in hi.items():
            subprocess.run([TOOL, "render", "--scale", str(scale), "-o", path, *LIGHT, "HI"],
                           check=True)
        def start(script):
            return subprocess.Popen(xterm("80x24", script), env=environment,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pixels.check_banner(checks, TOOL, TOLERANCE, server.name, start, "xterm 80x24", hi)
        pixels.check_long_banner(checks, TOOL, server.name, start, "xterm 80x24", folder, LIGHT)
        subprocess.run([TOOL, "render", "-o", f"{folder}/hi.png", "HI"], check=True)
        check_block_banner(server.name, start, f"{folder}/hi.png")
        # Room for 1:1, xterm's default size, and one in between; mlterm's cells are larger.
        for terminal, geometry, resize_to in ((xterm, "120x45", "80x24"), (xterm, "80x24", None),
                                              (xterm, "100x40", None), (mlterm, "80x24", None),
                                              (mlterm, "60x20", None)):
            run_case(server.name, environment, terminal, geometry, f"{folder}/demo.png",
                     resize_to)
    finally:
        server.close()
        subprocess.run(["rm", "-rf", folder])
    checks.finish()


main()
