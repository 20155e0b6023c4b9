#!/usr/bin/env python3
"""varnok52-demo in a real sixel terminal: xterm as a VT340 under an Xvfb of our own. The
screenshot of the xterm window holds the demo screen at 1:1, each colour within one percent
step of the PNG's. Usage: xterm_sixel_test.py DEMO TOOL"""
import os
import subprocess
import sys
import tempfile

from terminal_check import Checks, require_tools, wait_for

require_tools("Xvfb", "xterm", "xdotool", "import", "convert", "dash", "stty")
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


def differs(shot, png, left, top, x, y):
    """The largest channel difference between PNG pixel (x, y) and the screenshot's."""
    at = ((y + top) * SCREEN_WIDTH + x + left) * 3
    there = (y * 640 + x) * 3
    return max(abs(shot[at + i] - png[there + i]) for i in range(3))


def find_picture(shot, png):
    """Where the 640x480 picture lies in the screenshot (inside xterm's borders): the offset at
    which the title and the credit line match."""
    area = [(x, y) for y in range(0, 55) for x in range(0, 120, 3)]
    for top in range(0, 12):
        for left in range(0, 12):
            if all(differs(shot, png, left, top, x, y) <= 2 for x, y in area):
                return left, top
    return None


def main():
    folder = tempfile.mkdtemp(prefix="varnok52-xterm-")
    server, display = start_xvfb()
    environment = dict(os.environ, DISPLAY=display)
    environment.pop("COLORTERM", None)
    # The demo itself sees no window system, so the terminal is its display.
    script = (f"cd {folder}; stty -g > before; env -u DISPLAY {DEMO}; echo $? > status; "
              "stty -g > after; exec sleep 600")
    terminal = subprocess.Popen(
        ["xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
         "XTerm*numColorRegisters: 256", "-geometry", "120x45+0+0", "-e", "dash", "-c", script],
        env=environment)
    try:
        subprocess.run([TOOL, "screenshot", f"{folder}/demo.png"], check=True)
        png = rgb(["convert", f"{folder}/demo.png", "rgb:-"])

        def shot():
            subprocess.run(["import", "-display", display, "-window", "root", f"{folder}/shot.png"],
                           capture_output=True)
            return rgb(["convert", f"{folder}/shot.png", "rgb:-"])

        place = wait_for(lambda: find_picture(shot(), png), timeout=15, step=0.3)
        checks.expect(place is not None, "the demo screen shows in the xterm window")
        if place:
            left, top = place
            screen = shot()
            worst = max(differs(screen, png, left, top, x, y)
                        for y in range(480) for x in range(640))
            # A percent step is 2.55 levels; a colour sent as the nearest percent is within half.
            checks.expect(worst <= 2, "1:1, every colour within one percent step of the PNG's",
                          f"worst channel difference {worst}")
        subprocess.run(["xdotool", "mousemove", "200", "200", "key", "a"], env=environment)
        status = wait_for(lambda: os.path.exists(f"{folder}/after"))
        checks.expect(status and open(f"{folder}/status").read() == "0\n", "a key ends it: status 0")
        checks.expect(status and open(f"{folder}/before").read() == open(f"{folder}/after").read(),
                      "stty -g the same")
    finally:
        terminal.kill()
        terminal.wait()
        server.kill()
        server.wait()
        subprocess.run(["rm", "-rf", folder])
    checks.finish()


main()
