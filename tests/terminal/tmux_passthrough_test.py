#!/usr/bin/env python3
"""tmux inside real pixel terminals under an Xvfb of our own (xterm as a VT340, kitty): with the
pane's allow-passthrough on, `varnok52 render HI` and the demo in pixels, at the size they have
outside tmux, each pixel as the PNG's; with it off, block characters and the demo's last row
telling how to turn it on; the pane's title (which the status line shows) unchanged either way.
Usage: tmux_passthrough_test.py DEMO TOOL"""
import os
import subprocess
import sys
import tempfile

import pixels
from check import Checks, wait_for
from terminal import is_symbol
from xserver import XServer

checks = Checks()
checks.require_tools("Xvfb", "xterm", "kitty", "tmux", "xdotool", "import", "convert", "identify",
                     "dash")
DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
HINT = "Shrunk to fit: with tmux's allow-passthrough on, sixel or kitty shows it whole"


def xterm(script):
    return ["xterm", "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
            "XTerm*numColorRegisters: 256", "-fg", "black", "-bg", "white", "-geometry",
            "80x24+0+0", "-e", "dash", "-c", script]


def kitty(script):
    return ["kitty", "--config", "NONE", "-o", "remember_window_size=no", "-o",
            "initial_window_width=80c", "-o", "initial_window_height=24c", "-o",
            "foreground=#dddddd", "-o", "background=#000000", "dash", "-c", script]


# With the screenshot's tolerance (a sixel percent step), and the theme each is started in: the
# banner takes the terminal's colours through tmux, light or dark.
TERMINALS = ((xterm, 2, pixels.theme("black", "white")),
             (kitty, 0, pixels.theme("#dddddd", "black")))


def run(display, environment, terminal, passthrough, status, command, folder):
    """Starts the terminal with the window's size in FOLDER/outer, then tmux on a server of its
    own with the pane's size in FOLDER/inner, the pane's title before in FOLDER/title-before,
    then `command`, then the title after and FOLDER/done. Returns (terminal process, tmux)."""
    socket = f"varnok52-pass-{os.getpid()}-{os.path.basename(folder)}"
    config = f"{folder}/tmux.conf"
    with open(config, "w") as f:
        f.write(f"set -g allow-passthrough {'on' if passthrough else 'off'}\n"
                f"set -g status {'on' if status else 'off'}\n")
    tmux = ["tmux", "-L", socket]
    title = f"tmux -L {socket} display -p '#{{pane_title}}'"
    inner = (f"cd {folder}; {pixels.WINSIZE} > inner; {title} > title-before; clear; "
             f"env -u DISPLAY {command}; {title} > title-after; echo > done; exec sleep 600")
    with open(f"{folder}/inner.sh", "w") as f:
        f.write(inner)
    script = (f"cd {folder}; {pixels.WINSIZE} > outer; "
              f"exec tmux -L {socket} -f {config} new-session dash {folder}/inner.sh")
    process = subprocess.Popen(terminal(script), env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    return process, tmux


def size_of(folder, name):
    wait_for(lambda: os.path.exists(f"{folder}/{name}") and open(f"{folder}/{name}").read().strip(),
             timeout=20)
    return tuple(map(int, open(f"{folder}/{name}").read().split()))


def cell(winsize):
    return winsize[2] // winsize[1], winsize[3] // winsize[0]


def check_shown(label, display, folder, picture, tolerance):
    shot = f"{folder}/shot.png"
    place = wait_for(lambda: pixels.find_picture(pixels.screenshot(display, shot), picture,
                                                 tolerance=tolerance), timeout=15, step=0.3)
    height, width = len(picture), len(picture[0])
    checks.expect(place is not None, f"{label}: {width}x{height} pixels from the top")
    if place:
        wrong = pixels.count_differences(pixels.screenshot(display, shot), picture, place,
                                         tolerance=tolerance)
        allowed = 0 if width >= 640 or height == 90 else width * height // 200
        checks.expect(wrong <= allowed, f"{label}: every pixel as the PNG's",
                      f"{wrong} of {width * height} differ")
        print(f"# {label}: {width}x{height} pixels at {place}, {wrong} differ")


def check_title(label, folder):
    before = open(f"{folder}/title-before").read()
    after = open(f"{folder}/title-after").read() if os.path.exists(f"{folder}/title-after") else ""
    checks.expect(before and before == after, f"{label}: the pane's title unchanged",
                  f"{before!r} {after!r}")


def finish(process, tmux):
    subprocess.run([*tmux, "kill-server"], capture_output=True)
    process.kill()
    process.wait()


def main():
    server = XServer(1280, 1024)
    checks.require(server.name, "Xvfb starts")
    environment = dict(os.environ, DISPLAY=server.name, LIBGL_ALWAYS_SOFTWARE="1")
    for name in ("COLORTERM", "TERM_PROGRAM", "LC_TERMINAL", "KITTY_WINDOW_ID", "KITTY_PID",
                 "VARNOK52_TERMINAL", "TMUX", "TMUX_PANE", "STY"):
        environment.pop(name, None)
    models = tempfile.mkdtemp(prefix="varnok52-pass-")
    screen = f"{models}/demo.png"
    subprocess.run([TOOL, "screenshot", screen], check=True)
    try:
        for terminal, tolerance, colours in TERMINALS:
            name = terminal.__name__
            banner = f"{models}/{name}-hi.png"
            subprocess.run([TOOL, "render", "-o", banner, *colours, "HI"], check=True)
            banner_width, banner_height, _ = pixels.rgb_pixels(banner)
            # render HI, the status line on: the banner's factor is the cell's, as outside.
            folder = tempfile.mkdtemp(prefix="pass-", dir=models)
            process, tmux = run(server.name, environment, terminal, True, True,
                                f"{TOOL} render HI", folder)
            try:
                label = f"{name}, tmux passthrough on, render HI"
                outer, inner = size_of(folder, "outer"), size_of(folder, "inner")
                checks.expect(wait_for(lambda: os.path.exists(f"{folder}/done"), timeout=20),
                              f"{label}: ends")
                checks.expect(cell(inner) == cell(outer), f"{label}: the pane's cells are the "
                              f"window's, {cell(outer)}", f"{inner} {outer}")
                factor = pixels.banner_factor(outer, 1)
                picture = pixels.expected_picture(banner, banner_width * factor,
                                                  banner_height * factor)
                check_shown(label, server.name, folder, picture, tolerance)
                check_title(label, folder)
            finally:
                finish(process, tmux)

            # The demo, the status line off: the pane is the whole window, the screen its size
            # outside tmux.
            folder = tempfile.mkdtemp(prefix="pass-", dir=models)
            process, tmux = run(server.name, environment, terminal, True, False, DEMO, folder)
            try:
                label = f"{name}, tmux passthrough on, the demo"
                outer, inner = size_of(folder, "outer"), size_of(folder, "inner")
                checks.expect(inner[:2] == outer[:2] and cell(inner) == cell(outer),
                              f"{label}: the pane is the window, in cells of its size",
                              f"{inner} {outer}")
                width, height = pixels.placement(outer, 640, 480, sixel=terminal is xterm)
                check_shown(label, server.name, folder,
                            pixels.expected_picture(screen, width, height), tolerance)
                subprocess.run([*tmux, "send-keys", "q"], capture_output=True)
                checks.expect(wait_for(lambda: os.path.exists(f"{folder}/done"), timeout=20),
                              f"{label}: a key ends it")
                check_title(label, folder)
            finally:
                finish(process, tmux)

            # Passthrough off: blocks, the demo's last row saying how to turn it on.
            for command in (f"{TOOL} render HI", DEMO):
                folder = tempfile.mkdtemp(prefix="pass-", dir=models)
                process, tmux = run(server.name, environment, terminal, False, True, command,
                                    folder)
                try:
                    label = f"{name}, tmux passthrough off, {os.path.basename(command)}"
                    size_of(folder, "inner")
                    shown = []
                    if command != DEMO:
                        wait_for(lambda: os.path.exists(f"{folder}/done"), timeout=20)
                    else:
                        wait_for(lambda: HINT in subprocess.run(
                            [*tmux, "capture-pane", "-p"], capture_output=True,
                            text=True).stdout, timeout=10)
                    shown.append(subprocess.run([*tmux, "capture-pane", "-p"],
                                                capture_output=True, text=True).stdout)
                    checks.expect(any(is_symbol(c) for c in shown[0]),
                                  f"{label}: block characters", shown[0][:200])
                    if command == DEMO:
                        checks.expect(HINT in shown[0], f"{label}: the last row says how")
                        subprocess.run([*tmux, "send-keys", "q"], capture_output=True)
                    checks.expect(wait_for(lambda: os.path.exists(f"{folder}/done"), timeout=20),
                                  f"{label}: ends")
                    check_title(label, folder)
                finally:
                    finish(process, tmux)
    finally:
        server.close()
        subprocess.run(["rm", "-rf", models])
    checks.finish()


main()
