#!/usr/bin/env python3
"""varnok52-demo in a real sixel terminal: xterm as a VT340 under an Xvfb of our own, with room
for 1:1, at xterm's default 80x24 and at 100x40. The screenshot of the xterm window holds the
whole demo screen from its top, 1:1 each colour within one percent step of the PNG's, scaled as
the PNG area-averaged into its colours. Usage: xterm_sixel_test.py DEMO TOOL"""
import os
import subprocess
import sys
import tempfile

import pixels
from terminal_check import Checks, require_tools, wait_for

require_tools("Xvfb", "xterm", "xdotool", "import", "convert", "identify", "dash", "stty")
DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
checks = Checks()
SCREEN_WIDTH = 1280


def rgb(command):
    return subprocess.run(command, capture_output=True, check=True).stdout


def start_xvfb():
    """Xvfb on a free display number, which it reports itself."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               f"{SCREEN_WIDTH}x1024x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    if not number:
        server.kill()
        raise SystemExit("FAILED - Xvfb did not start\n0 passed, 1 failed")
    return server, f":{number}"


WINSIZE = ("python3 -c 'import fcntl, struct, termios; "
           "print(*struct.unpack(\"HHHH\", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))'")


def expected_size(rows, columns, pixel_width, pixel_height):
    """The picture's size by the placement rules: the cell from the window's pixels, the last
    row free, whole sixel bands of 6; a whole factor where it fits, else down to fit."""
    # Whole pixels: xterm counts its inner border in the window's size.
    cell_width, cell_height = pixel_width // columns, pixel_height // rows
    room_width = columns * cell_width
    room_height = (rows - 1) * cell_height // 6 * 6
    scale = min(room_width / 640, room_height / 480)
    if scale >= 1:
        factor = min(int(scale), 4096 // 640)
        return 640 * factor, 480 * factor
    return max(1, int(640 * scale)), max(1, int(480 * scale))


def differs(shot, picture, left, top, x, y):
    """The largest channel difference between the expected pixel (x, y) and the screenshot's."""
    at = ((y + top) * SCREEN_WIDTH + x + left) * 3
    return max(abs(shot[at + i] - picture[y][x][i]) for i in range(3))


def find_picture(shot, picture):
    """Where the picture lies in the screenshot (inside xterm's borders): the offset at which
    its top rows match (scaled, but for a few pixels that lie halfway between two colours)."""
    area = [(x, y) for y in range(0, min(55, len(picture)))
            for x in range(0, min(120, len(picture[0])), 3)]
    for top in range(0, 12):
        for left in range(0, 12):
            if sum(differs(shot, picture, left, top, x, y) > 2 for x, y in area) <= len(area) // 50:
                return left, top
    return None


def run_case(display, environment, geometry, png_path, palette):
    folder = tempfile.mkdtemp(prefix="varnok52-xterm-")
    # The demo itself sees no window system, so the terminal is its display.
    script = (f"cd {folder}; {WINSIZE} > winsize; stty -g > before; env -u DISPLAY {DEMO}; "
              "echo $? > status; stty -g > after; exec sleep 600")
    terminal = subprocess.Popen(
        ["xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
         "XTerm*numColorRegisters: 256", "-geometry", f"{geometry}+0+0", "-e", "dash", "-c",
         script], env=environment)
    label = f"{geometry}"
    try:
        wait_for(lambda: os.path.exists(f"{folder}/winsize") and
                 open(f"{folder}/winsize").read().strip())
        rows, columns, pixel_width, pixel_height = map(int, open(f"{folder}/winsize").read().split())
        checks.expect(pixel_width > 0, f"{label}: xterm tells its size in pixels")
        width, height = expected_size(rows, columns, pixel_width, pixel_height)
        png_width, png_height, png = pixels.rgb_pixels(png_path)
        factor = width // 640
        if width >= 640:
            picture = [[tuple(png[((y // factor) * 640 + x // factor) * 3:
                                  ((y // factor) * 640 + x // factor) * 3 + 3])
                        for x in range(width)] for y in range(height)]
        else:
            picture = pixels.scaled_down(png_width, png_height, png, palette, width, height)

        def shot():
            subprocess.run(["import", "-display", display, "-window", "root", f"{folder}/shot.png"],
                           capture_output=True)
            return pixels.rgb_pixels(f"{folder}/shot.png")[2]

        place = wait_for(lambda: find_picture(shot(), picture), timeout=15, step=0.3)
        checks.expect(place is not None,
                      f"{label}: the demo screen shows from its top, {width}x{height}")
        if place:
            left, top = place
            screen = shot()
            wrong = sum(differs(screen, picture, left, top, x, y) > 2
                        for y in range(height) for x in range(width))
            # A percent step is 2.55 levels; a colour sent as the nearest percent is within half.
            # Scaled, a pixel whose area lies halfway between two colours may go either way.
            allowed = 0 if width >= 640 else width * height // 200
            checks.expect(wrong <= allowed, f"{label}: the whole screen, title to prompt, each "
                          "pixel within one percent step of the expected colour",
                          f"{wrong} of {width * height} pixels differ")
        subprocess.run(["xdotool", "mousemove", "200", "200", "key", "a"], env=environment)
        status = wait_for(lambda: os.path.exists(f"{folder}/after"))
        checks.expect(status and open(f"{folder}/status").read() == "0\n",
                      f"{label}: a key ends it: status 0")
        checks.expect(status and open(f"{folder}/before").read() == open(f"{folder}/after").read(),
                      f"{label}: stty -g the same")
    finally:
        terminal.kill()
        terminal.wait()
        subprocess.run(["rm", "-rf", folder])


def main():
    folder = tempfile.mkdtemp(prefix="varnok52-xterm-")
    server, display = start_xvfb()
    environment = dict(os.environ, DISPLAY=display)
    environment.pop("COLORTERM", None)
    try:
        subprocess.run([TOOL, "screenshot", f"{folder}/demo.png"], check=True)
        palette = pixels.png_palette(f"{folder}/demo.png")
        # Room for 1:1, xterm's default size, and one in between.
        for geometry in ("120x45", "80x24", "100x40"):
            run_case(display, environment, geometry, f"{folder}/demo.png", palette)
    finally:
        server.kill()
        server.wait()
        subprocess.run(["rm", "-rf", folder])
    checks.finish()


main()
