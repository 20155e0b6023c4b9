#!/usr/bin/env python3
"""varnok52-demo and varnok52 render as real processes on a pseudo-terminal: TERM=dumb and the
ascii mode write no escape sequence at all; every mode copes with any window size a terminal may
claim (1x1, 10000x10000, 65535x65535) without crashing or growing huge; render's transparent
background leaves the empty cells in the terminal's own colour; inline images, chosen by the
environment or forced, carry the picture at the size kitty would show it, in its cells; bad mode
names get one line.
Usage: modes_test.py DEMO TOOL"""
import base64
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pixels
from check import Checks, wait_for

DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
MODES = ("kitty", "iterm2", "sixel", "sextants", "blocks", "ascii")
# The demo's line on the free last row when symbols shrink the screen past reading.
HINT = b"Shrunk to fit: a larger window, or sixel or kitty graphics, shows it whole"
# A sixel terminal's answer to the probe, so that it does not wait for its timeout.
REPLY = b"\x1b[?62;4;22c"
checks = Checks()


def run(command, environment, rows, columns, pixels=(0, 0), key=b"q", timeout=30):
    """Runs `command` on a pty of rows x columns cells; answers the probe, and sends `key` once
    the output has paused. (exit status, all output, peak resident kilobytes)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, *pixels))
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "COLORTERM", "TERM_PROGRAM",
                        "LC_TERMINAL", "VARNOK52_TERMINAL", "TMUX", "STY")}
    env.update(environment)
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env,
                               start_new_session=True)
    os.close(slave)
    output = b""
    answered, sent = 0, False
    ended = None  # (pid, status, usage) once reaped here; Popen must not reap it first

    def reap(options):
        nonlocal ended
        if ended is None:
            result = os.wait4(process.pid, options)
            ended = result if result[0] else None
        return ended

    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.3)
        if ready:
            try:
                chunk = os.read(master, 1 << 16)
            except OSError:  # the program ended and closed the terminal
                break
            if not chunk:
                break
            output += chunk
            # Each round of the probe ends with the attributes request.
            while answered < output.count(b"\x1b[c"):
                os.write(master, REPLY)
                answered += 1
        elif output and not sent and key is not None:
            os.write(master, key)
            sent = True
        elif reap(os.WNOHANG):
            break
    # The output ends a moment before the process does.
    if not wait_for(lambda: reap(os.WNOHANG), timeout=10):
        os.kill(process.pid, signal.SIGKILL)  # not process.kill(), which would reap it
    _, status, usage = reap(0)
    process.returncode = 0  # reaped above
    os.close(master)
    return os.waitstatus_to_exitcode(status), output, usage.ru_maxrss


def symbol_cells(output):
    """The cells a symbol picture writes after the probe (its last round ends with the
    attributes request): rows of (character, foreground, background), each colour an (r, g, b)
    of 24-bit SGR codes or None for the terminal's own."""
    text = output.decode("utf-8")
    text = text[text.rindex("\x1b[c") + 3:]
    rows, row, foreground, background = [], [], None, None
    for match in re.finditer(r"\x1b\[([0-9;]*)m|(\n)|\r|(.)", text, re.S):
        codes, newline, character = match.groups()
        if codes is not None:
            numbers = [int(n) for n in codes.split(";")]
            while numbers:
                code = numbers.pop(0)
                if code == 0:
                    foreground = background = None
                elif code == 49:
                    background = None
                elif code in (38, 48) and numbers[:1] == [2]:
                    colour = tuple(numbers[1:4])
                    del numbers[:4]
                    if code == 38:
                        foreground = colour
                    else:
                        background = colour
                else:
                    checks.expect(False, "symbols: only 24-bit colours and resets", codes)
        elif newline:
            rows.append(row)
            row = []
        elif character is not None:
            row.append((character, foreground, background))
    return rows


def shown_colours(cell):
    """The colours a cell shows: its background unless it is a full block, its foreground unless
    it is a blank."""
    character, foreground, background = cell
    return ([background] if character != "\u2588" else []) + \
           ([foreground] if character != " " else [])


def check_transparent_render():
    """The same text opaque and transparent: where the opaque picture shows only colour 0
    (black), the transparent one writes a blank in the terminal's background; the other cells
    keep their ink and show no black."""
    environment = {"TERM": "xterm-256color", "COLORTERM": "truecolor"}
    for mode in ("blocks", "sextants"):
        shown = {}
        for background in ("opaque", "transparent"):
            status, output, _ = run([TOOL, "render", "--terminal-mode", mode, "--background",
                                     background, "HI"], environment, 24, 80)
            checks.expect(status == 0, f"{mode} {background} render: status 0", repr(output[-200:]))
            shown[background] = symbol_cells(output)
        opaque, clear = shown["opaque"], shown["transparent"]
        same_shape = [len(r) for r in opaque] == [len(r) for r in clear] and opaque
        checks.expect(same_shape, f"{mode} transparent render: the opaque picture's cells",
                      f"{[len(r) for r in opaque]} {[len(r) for r in clear]}")
        if not same_shape:
            continue
        black = (0, 0, 0)
        empty = wrong = 0
        for was_row, row in zip(opaque, clear):
            for was, cell in zip(was_row, row):
                if all(colour == black for colour in shown_colours(was)):
                    empty += 1
                    wrong += cell[0] != " " or cell[2] is not None
                else:
                    colours = shown_colours(cell)
                    wrong += black in colours or all(colour is None for colour in colours)
        checks.expect(empty > 0 and wrong == 0,
                      f"{mode} transparent render: empty cells in the terminal's background, "
                      "the ink kept", f"{wrong} wrong, {empty} empty")


def inline_images(output):
    """Every inline image in the output: (its keys, its PNG's size in bytes, the PNG's pixels as
    pixels.rgb_pixels gives them)."""
    images = []
    for match in re.finditer(rb"\x1b\]1337;File=([^:\x07]*):([A-Za-z0-9+/=]*)\x07", output):
        keys = dict(pair.split(b"=", 1) for pair in match.group(1).split(b";"))
        data = base64.b64decode(match.group(2), validate=True)
        with tempfile.NamedTemporaryFile(suffix=".png") as png:
            png.write(data)
            png.flush()
            images.append(({k.decode(): v.decode() for k, v in keys.items()}, len(data),
                           pixels.rgb_pixels(png.name)))
    return images


def check_inline_images():
    """In a pty of 80x24 cells of 6x13 pixels (xterm's), `render HI` and the demo as inline
    images: the PNG is the headless picture at kitty's size (a banner pixel no wider than a
    column and no taller than half a row; the screen at the largest whole factor, else scaled
    down), shown pixel for pixel; the mode is forced, or chosen where the environment names a
    terminal that has it."""
    winsize = (24, 80, 480, 312)
    folder = tempfile.mkdtemp(prefix="varnok52-inline-")
    banner, screen = os.path.join(folder, "hi.png"), os.path.join(folder, "screen.png")
    subprocess.run([TOOL, "render", "-o", banner, "HI"], check=True)
    subprocess.run([TOOL, "screenshot", screen], check=True)
    width, height, _ = pixels.rgb_pixels(banner)
    factor = pixels.banner_factor(winsize, 1)
    cases = (
        ("forced render HI", [TOOL, "render", "--terminal-mode", "iterm2", "HI"], {}, banner,
         (width * factor, height * factor)),
        ("VS Code's render HI, its image add-on answering", [TOOL, "render", "HI"],
         {"TERM_PROGRAM": "vscode"}, banner,
         (width * factor, height * factor)),
        ("iTerm2's render HI by LC_TERMINAL", [TOOL, "render", "HI"], {"LC_TERMINAL": "iTerm2"},
         banner, (width * factor, height * factor)),
        ("forced demo", [DEMO], {"VARNOK52_TERMINAL": "iterm2"}, screen,
         pixels.placement(winsize, 640, 480, False)),
    )
    for label, command, environment, model, (shown_width, shown_height) in cases:
        status, output, _ = run(command, {"TERM": "xterm-256color", **environment}, 24, 80,
                                winsize[2:])
        checks.expect(status == 0, f"inline images, {label}: status 0", repr(output[-200:]))
        images = inline_images(output)
        checks.expect(len(images) >= 1 and all(i == images[0] for i in images),
                      f"inline images, {label}: the picture, drawn alike each time",
                      f"{len(images)} images")
        if not images:
            continue
        keys, size, (got_width, got_height, got) = images[0]
        checks.expect(keys == {"inline": "1", "size": str(size), "width": f"{shown_width}px",
                               "height": f"{shown_height}px", "preserveAspectRatio": "0"},
                      f"inline images, {label}: shown pixel for pixel", repr(keys))
        expected = pixels.expected_picture(model, shown_width, shown_height)
        checks.expect((got_width, got_height) == (shown_width, shown_height),
                      f"inline images, {label}: {shown_width}x{shown_height} pixels",
                      f"{got_width}x{got_height}")
        wrong = sum(tuple(got[(y * got_width + x) * 3:][:3]) != expected[y][x]
                    for y in range(min(got_height, shown_height))
                    for x in range(min(got_width, shown_width)))
        checks.expect(wrong == 0, f"inline images, {label}: every pixel the headless picture's",
                      f"{wrong} differ")


def main():
    dumb = {"TERM": "dumb"}
    plain_cases = (
        ("TERM=dumb demo", [DEMO], dumb),
        ("ascii demo", [DEMO], {"TERM": "xterm-256color", "VARNOK52_TERMINAL": "ascii"}),
        ("TERM=dumb render", [TOOL, "render", "Hello 1996"], dumb),
        ("ascii render", [TOOL, "render", "--terminal-mode", "ascii", "Hello 1996"],
         {"TERM": "xterm-256color"}),
    )
    for label, command, environment in plain_cases:
        status, output, _ = run(command, environment, 24, 80)
        checks.expect(status == 0, f"{label}: status 0", f"{status} {output[-200:]!r}")
        checks.expect(b"\x1b" not in output, f"{label}: no escape sequence at all",
                      repr(output[:80]))
        if command == [DEMO]:
            checks.expect(HINT in output, f"{label}: the last row says how to see it whole")
        picture = output.replace(HINT, b"").replace(b"\r", b"").replace(b"\n", b"")
        checks.expect(picture and set(picture) <= set(b" .:-=+*#%@"),
                      f"{label}: plain ASCII shades only", repr(picture[:80]))
        checks.expect(any(c != ord(" ") for c in picture), f"{label}: something is drawn")

    # The hint only where the blocks cannot be read: 80x24 cells, not 330x124 cells of 6x13 pixels
    # (640x222 sub-cells for 640x480 pixels).
    for rows, columns, pixels, hinted in ((24, 80, (480, 312), True),
                                          (124, 330, (1980, 1612), False)):
        label = f"blocks demo in {columns}x{rows}"
        status, output, _ = run([DEMO], {"TERM": "xterm-256color", "VARNOK52_TERMINAL": "blocks"},
                                rows, columns, pixels)
        checks.expect(status == 0 and (HINT in output) == hinted,
                      f"{label}: {'a' if hinted else 'no'} hint", repr(output[-120:]))

    # The Linux console's font has the half blocks but no quadrants.
    status, output, _ = run([DEMO], {"TERM": "linux"}, 24, 80)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", output.replace(HINT, b""))
    text = text.decode("utf-8", "replace")
    used = set(text) - set("\r\n")
    checks.expect(status == 0 and used and used <= set(" \u2580\u2584\u2588"),
                  "TERM=linux: half blocks only", repr(sorted(used))[:200])

    # Whatever the terminal says, no more cells than the picture's pixels need.
    for rows, columns, pixels in ((1, 1, (0, 0)), (10000, 10000, (0, 0)),
                                  (65535, 65535, (0, 0)), (65535, 65535, (65535, 65535))):
        for mode in MODES:
            label = f"{mode} in {columns}x{rows}" + (" with pixels" if pixels[0] else "")
            status, output, peak = run([DEMO], {"TERM": "xterm-256color",
                                                "VARNOK52_TERMINAL": mode}, rows, columns, pixels)
            checks.expect(status == 0, f"{label}: demo status 0", f"{status} {output[-200:]!r}")
            checks.expect(peak < 400_000, f"{label}: demo stays small", f"{peak} kB")
            checks.expect(len(output) < 20_000_000, f"{label}: output bounded",
                          f"{len(output)} bytes")
            status, output, peak = run([TOOL, "render", "--terminal-mode", mode, "ABC"],
                                       {"TERM": "xterm-256color"}, rows, columns, pixels)
            checks.expect(status == 0, f"{label}: render status 0", f"{status} {output[-200:]!r}")
            checks.expect(peak < 400_000, f"{label}: render stays small", f"{peak} kB")

    check_transparent_render()
    check_inline_images()

    status, output, _ = run([DEMO], {"TERM": "xterm-256color", "VARNOK52_TERMINAL": "colour"},
                            24, 80, key=None)
    checks.expect(status != 0 and b"VARNOK52_TERMINAL: expected kitty, iterm2, sixel, sextants, "
                  b"blocks or ascii, got \"colour\"" in output, "demo: a bad mode is named", repr(output))
    status, output, _ = run([TOOL, "render", "--terminal-mode", "colour", "A"],
                            {"TERM": "xterm-256color"}, 24, 80, key=None)
    checks.expect(status == 2 and output.count(b"\n") == 1 and b"--terminal-mode" in output,
                  "render: a bad mode is a usage error in one line", repr(output))
    checks.finish()


main()
