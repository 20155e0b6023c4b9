#!/usr/bin/env python3
"""varnok52-demo in a real kitty (Debian's, with Mesa's software OpenGL) under an Xvfb of our
own, at 1:1, at twice the size and scaled down. The screenshot holds the whole demo screen: the
PNG pixel for pixel where it is shown by a whole factor, else the PNG area-averaged into its
colours. Usage: kitty_test.py DEMO TOOL"""
import os
import subprocess
import sys
import tempfile

import pixels
from check import Checks, wait_for
from terminal import end_with_key
from xserver import XServer

checks = Checks()
checks.require_tools("Xvfb", "kitty", "xdotool", "import", "convert", "identify", "dash", "stty")
DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
TOLERANCE = 0
# The banners' kitty is in a light theme: they take its colours, with no box.
LIGHT = pixels.theme("black", "white")


def run_case(display, environment, columns, rows, png_path):
    folder = tempfile.mkdtemp(prefix="varnok52-kitty-")
    script = (f"cd {folder}; {pixels.WINSIZE} > winsize; stty -g > before; "
              f"env -u DISPLAY {DEMO}; echo $? > status; stty -g > after; exec sleep 600")
    terminal = subprocess.Popen(
        ["kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
         f"initial_window_width={columns}c", "-o", f"initial_window_height={rows}c",
         "dash", "-c", script], env=environment, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    label = f"{columns}x{rows}"
    try:
        checks.expect(wait_for(lambda: os.path.exists(f"{folder}/winsize")
                               and open(f"{folder}/winsize").read().strip(), timeout=20),
                      f"{label}: kitty starts")
        winsize = tuple(map(int, open(f"{folder}/winsize").read().split()))
        width, height = pixels.placement(winsize, 640, 480, sixel=False)
        picture = pixels.expected_picture(png_path, width, height)
        shot = f"{folder}/shot.png"
        place = wait_for(lambda: pixels.find_picture(pixels.screenshot(display, shot), picture,
                                                     tolerance=0), timeout=15, step=0.3)
        checks.expect(place is not None,
                      f"{label}: the demo screen shows from its top, {width}x{height}",
                      f"window {winsize}")
        if place:
            wrong = pixels.count_differences(pixels.screenshot(display, shot), picture, place,
                                             tolerance=0)
            # Scaled, a pixel whose area lies halfway between two colours may go either way.
            allowed = 0 if width >= 640 else width * height // 200
            checks.expect(wrong <= allowed, f"{label}: the whole screen, title to prompt, "
                          "every pixel as expected", f"{wrong} of {width * height} pixels differ")
        end_with_key(checks, label, folder, environment)
    finally:
        terminal.kill()
        terminal.wait()
        subprocess.run(["rm", "-rf", folder])


def main():
    folder = tempfile.mkdtemp(prefix="varnok52-kitty-")
    server = XServer(1600, 1200)
    checks.require(server.name, "Xvfb starts")
    environment = dict(os.environ, DISPLAY=server.name, LIBGL_ALWAYS_SOFTWARE="1")
    for name in ("COLORTERM", "TERM_PROGRAM", "KITTY_WINDOW_ID", "KITTY_PID", "VARNOK52_TERMINAL"):
        environment.pop(name, None)
    try:
        subprocess.run([TOOL, "screenshot", f"{folder}/demo.png"], check=True)
        hi = {scale: f"{folder}/hi{scale}.png" for scale in (1, 2)}
        for scale, path in hi.items():
            subprocess.run([TOOL, "render", "--scale", str(scale), "-o", path, *LIGHT, "HI"],
                           check=True)
        def start(script):
            return subprocess.Popen(
                ["kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
                 "initial_window_width=80c", "-o", "initial_window_height=24c", "-o",
                 "foreground=#000000", "-o", "background=#ffffff", "dash", "-c", script],
                env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pixels.check_banner(checks, TOOL, TOLERANCE, server.name, start, "kitty 80x24", hi)
        pixels.check_long_banner(checks, TOOL, server.name, start, "kitty 80x24", folder, LIGHT)
        # 1:1, a whole factor of 2, and too small for 1:1.
        for columns, rows in ((100, 40), (150, 52), (60, 20)):
            run_case(server.name, environment, columns, rows, f"{folder}/demo.png")
    finally:
        server.close()
        subprocess.run(["rm", "-rf", folder])
    checks.finish()


main()
