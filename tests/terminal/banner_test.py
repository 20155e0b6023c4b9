#!/usr/bin/env python3
"""`varnok52 render` banners as users meet them in real tmux and real GNU screen: one picture
pixel a column wide and half a row tall, each cell exactly the pixels under it, text wrapped at
spaces to the terminal's width, and the pane's title and screen's hardstatus line untouched by
`render` and the demo in every mode. Usage: banner_test.py DEMO TOOL"""
import os
import re
import subprocess
import sys
import tempfile

import pixels
from check import Checks, wait_for
from terminal import cells

checks = Checks()
checks.require_tools("tmux", "screen", "dash", "identify", "convert")
DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
MODES = ("kitty", "iterm2", "sixel", "sextants", "blocks", "ascii")
# Inside tmux with passthrough off, the demo's free last row says how to turn it on; inside GNU
# screen it names screen as the reason.
HINT = "Shrunk to fit: with tmux's allow-passthrough on, sixel or kitty shows it whole"
SCREEN_HINT = "Shrunk to fit: screen passes no sixel or kitty images; run outside it or enlarge"
folder = tempfile.mkdtemp(prefix="varnok52-banner-")
SOCKET = f"varnok52-banner-{os.getpid()}"
ENVIRONMENT = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "STY", "COLORTERM")}
count = 0


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args], env=ENVIRONMENT,
                          capture_output=True, text=True).stdout


def run_in_pane(script, columns=80, rows=24, keys=None, seen=None):
    """Runs a dash script in a fresh pane of this size with 24-bit colour; returns the pane's
    name once the script has written its marker (after `keys` were typed, if any, once the
    screen shows the demo's hint or 5 s have passed; what it showed then goes to `seen`)."""
    global count
    count += 1
    name, done = f"p{count}", os.path.join(folder, f"done{count}")
    tmux("new-session", "-d", "-s", name, "-x", str(columns), "-y", str(rows), "-e",
         "COLORTERM=truecolor", "dash", "-c", f"{script}; echo > {done}; exec sleep 600")
    if keys:
        wait_for(lambda: HINT in tmux("capture-pane", "-p", "-t", name), timeout=5)
        if seen is not None:
            seen.append(tmux("capture-pane", "-p", "-t", name))
        for _ in range(50):
            if os.path.exists(done):
                break
            tmux("send-keys", "-t", name, keys)
            wait_for(lambda: os.path.exists(done), timeout=0.3)
    checks.expect(wait_for(lambda: os.path.exists(done), timeout=20), f"{script[:60]}: ends")
    return name


def png_of(*arguments):
    """The model: the PNG `render` writes for the same text, as RGB rows."""
    global count
    count += 1
    path = os.path.join(folder, f"model{count}.png")
    subprocess.run([TOOL, "render", "-o", path, *arguments], check=True)
    width, height, rgb = pixels.rgb_pixels(path)
    return [[tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


UPPER = {"\u2580", "\u2588"}
LOWER = {"\u2584", "\u2588"}


def decoded(name):
    """The pane's cells with a colour, decoded back to pixels: two per cell, the upper and the
    lower half, in the foreground where the character inks that half, else the background."""
    rows = [r for r in cells(tmux("capture-pane", "-p", "-e", "-N", "-t", name))
            if any(bg is not None or fg is not None for _, fg, bg in r)]
    picture = []
    for row in rows:
        shown = [(c, fg, bg) for c, fg, bg in row if bg is not None or c != " "]
        picture.append([fg if c in UPPER else bg for c, fg, bg in shown])
        picture.append([fg if c in LOWER else bg for c, fg, bg in shown])
    return picture


def check_exact(label, name, model, columns, rows):
    captured = cells(tmux("capture-pane", "-p", "-e", "-N", "-t", name))
    blocks = [cell for row in captured for cell in row
              if cell[0] != " " and cell[1] == (0, 0, 0)]
    checks.expect(not blocks, f"{label}: cells without ink are spaces", f"{blocks[:3]}")
    picture = decoded(name)
    width = len(picture[0]) if picture else 0
    checks.expect((width, len(picture) // 2) == (columns, rows), f"{label}: {columns}x{rows} cells",
                  f"{width}x{len(picture) // 2}")
    # Below an odd number of pixel rows the last cell's lower half is colour 0, the grey
    # palette's black.
    padded = model + ([[(0, 0, 0)] * len(model[0])] if len(model) % 2 else [])
    wrong = sum(a != b for got, want in zip(picture, padded) for a, b in zip(got, want))
    checks.expect(picture and len(picture) == len(padded) and wrong == 0,
                  f"{label}: every cell the model's pixels under it", f"{wrong} pixels differ")


def check_terminal_colours(label, name, model, columns, rows):
    """A banner that asks for no colours: every cell in the terminal's own colours (SGR 39 on 49,
    so tmux keeps none of its own: no box), its glyphs the characters' inked halves."""
    captured = tmux("capture-pane", "-p", "-e", "-N", "-t", name)
    shown = cells(captured)
    coloured = [cell for row in shown for cell in row if cell[1] is not None or cell[2] is not None]
    checks.expect(not coloured, f"{label}: no cell has a colour of its own", f"{coloured[:3]}")
    others = [codes for codes in re.findall(r"\x1b\[([0-9;]*)m", captured)
              if codes not in ("", "0", "39", "49", "39;49")]
    checks.expect(not others, f"{label}: no SGR but the defaults", f"{others[:4]}")
    outside = [cell for y, row in enumerate(shown) for x, cell in enumerate(row)
               if cell[0] != " " and (y >= rows or x >= columns)]
    checks.expect(not outside, f"{label}: nothing beyond {columns}x{rows} cells", f"{outside[:3]}")
    picture = []
    for row in (shown + [[]] * rows)[:rows]:
        row = (row + [(" ", None, None)] * columns)[:columns]
        picture.append([c in UPPER for c, _, _ in row])
        picture.append([c in LOWER for c, _, _ in row])
    ink = [[pixel != (0, 0, 0) for pixel in row] for row in model]
    ink += [[False] * len(model[0])] if len(model) % 2 else []
    wrong = sum(a != b for got, want in zip(picture, ink) for a, b in zip(got, want))
    checks.expect(len(ink[0]) == columns and wrong == 0,
                  f"{label}: the inked halves are the model's glyphs", f"{wrong} pixels differ")


def txt(*arguments):
    return subprocess.run([TOOL, "render", "--format", "txt", "--width", "0", *arguments],
                          check=True, capture_output=True, text=True).stdout


def extent(line, scale):
    """The columns a line of text takes: its picture's width (up to its last pen position or its
    last ink), as the SVG states it."""
    svg = subprocess.run([TOOL, "render", "--format", "svg", "--scale", str(scale), "--", line],
                         check=True, capture_output=True, text=True).stdout
    return int(svg.split('width="', 1)[1].split('"', 1)[0])


def wrapped(text, columns, scale):
    """The stated rule: break at spaces where the line would be wider than the terminal; a word
    wider than it between glyphs."""
    lines, current = [], ""
    for word in text.split(" "):
        candidate = f"{current} {word}" if current else word
        if extent(candidate, scale) <= columns:
            current = candidate
            continue
        if current:
            lines.append(current)
        current = ""
        while extent(word, scale) > columns:
            take = 1
            while take < len(word) and extent(word[:take + 1], scale) <= columns:
                take += 1
            lines.append(word[:take])
            word = word[take:]
        current = word
    if current:
        lines.append(current)
    return lines


def check_tmux_banners():
    # No colour asked for: the terminal's own, in a light and in a dark window style alike.
    two_lines = png_of("HELLO\nWORLD")
    for style in ("fg=black,bg=white", "fg=white,bg=black"):
        tmux("set-option", "-g", "window-style", style)
        for text, model, columns, rows in (
                ("HELLO", png_of("HELLO"), 60, 8),
                ("HELLO WORLD", two_lines, len(two_lines[0]), (len(two_lines) + 1) // 2),
                ("--scale 2 HI", png_of("--scale", "2", "HI"), 34, 15)):
            name = run_in_pane(f"{TOOL} render {text}")
            check_terminal_colours(f"tmux 80x24 {style} render {text}", name, model, columns, rows)
    tmux("set-option", "-gu", "window-style")
    # Colours asked for are exactly those, each cell the model's.
    name = run_in_pane(f"{TOOL} render --ink white HELLO")
    check_exact("tmux 80x24 render --ink white HELLO", name, png_of("HELLO"), 60, 8)
    name = run_in_pane(f"{TOOL} render --ink '#ffa000' --background navy --scale 2 HI")
    check_exact("tmux 80x24 render --ink #ffa000 --background navy --scale 2 HI", name,
                png_of("--ink", "#ffa000", "--background", "navy", "--scale", "2", "HI"), 34, 15)

    # The wrapping: text widths x terminal widths x scales, each against its stated lines.
    texts = ("HI", "HELLO WORLD", "The quick brown fox jumps", "VARNOK52 VARNOK52 1996")
    for text in texts:
        for columns in (40, 80, 132):
            for scale in (1, 2, 3):
                label = f"{text!r} at --scale {scale} in {columns} columns"
                name = run_in_pane(f"{TOOL} render --scale {scale} '{text}'", columns, 60)
                screen = tmux("capture-pane", "-p", "-S", "-", "-E", "-", "-t", name)
                shown = [r.rstrip() for r in screen.split("\n")]
                lines = wrapped(text, columns, scale)
                # A glyph wider than the terminal: the banner is made smaller to fit instead.
                shrunk = any(extent(line, scale) > columns for line in lines)
                expected = txt("--scale", str(scale), "--", "\n".join(lines)).split("\n")
                while shown and not shown[-1]:
                    shown.pop()
                while expected and not expected[-1]:
                    expected.pop()
                checks.expect(shrunk or shown == expected,
                              f"{label}: wrapped at spaces, as text art",
                              f"{len(shown)} rows, expected {len(expected)}")
                checks.expect(max(map(len, shown), default=0) <= columns,
                              f"{label}: within the width")


def check_tmux_title():
    """Whatever the mode, nothing reaches tmux that it would take as the pane's title."""
    untouched = tmux("display", "-p", "-t", "keeper", "#{pane_title}").strip()
    for mode in (None, *MODES):
        option = f"--terminal-mode {mode}" if mode else ""
        name = run_in_pane(f"{TOOL} render {option} HI")
        title = tmux("display", "-p", "-t", name, "#{pane_title}").strip()
        checks.expect(title == untouched,
                      f"tmux render {mode or 'by default'}: the pane's title unchanged", title)
        variable = f"VARNOK52_TERMINAL={mode}" if mode else ""
        shown = []
        name = run_in_pane(f"{variable} {DEMO}", keys="q", seen=shown)
        checks.expect(shown and any(line.strip() == HINT for line in shown[-1].split("\n")),
                      f"tmux demo {mode or 'by default'}: a row says how to see it whole",
                      repr(shown[-1][-200:] if shown else ""))
        title = tmux("display", "-p", "-t", name, "#{pane_title}").strip()
        checks.expect(title == untouched,
                      f"tmux demo {mode or 'by default'}: the pane's title unchanged", title)
    # With the environment hiding tmux (as sudo drops TMUX), its name reply tells.
    name = run_in_pane(f"env -u TMUX TERM=xterm-256color {TOOL} render HELLO")
    title = tmux("display", "-p", "-t", name, "#{pane_title}").strip()
    checks.expect(title == untouched, "tmux hidden: the pane's title unchanged", title)
    checks.expect("\u2580" in tmux("capture-pane", "-p", "-t", name),
                  "tmux hidden: drawn in blocks")


def check_screen():
    """GNU screen inside a tmux pane, its hardstatus line (the %h escape: what programs set)
    always shown on its last row, between brackets."""
    rc = os.path.join(folder, "screenrc")
    with open(rc, "w") as f:
        f.write('hardstatus alwayslastline "[%h]"\nstartup_message off\n')
    # With STY unset and the outer terminal's TERM, screen answers the attributes as a VT100.
    runs = [(mode, program) for mode in (None, *MODES) for program in ("render", "demo")]
    for mode, program in runs + [(None, "hidden")]:
        global count
        count += 1
        label = f"screen {program} {mode or 'by default'}"
        session, done = f"varnok52-{os.getpid()}-{count}", os.path.join(folder, f"s{count}")
        variable = f"VARNOK52_TERMINAL={mode} " if mode else ""
        command = {"render": f"{TOOL} render {'--terminal-mode ' + mode if mode else ''} HI",
                   "demo": f"{variable}{DEMO}",
                   "hidden": f"env -u STY TERM=xterm-256color {TOOL} render HI"}[program]
        inner = f"{command}; echo > {done}; exec sleep 600"
        name = f"screen{count}"
        tmux("new-session", "-d", "-s", name, "-x", "80", "-y", "24", "screen", "-c", rc,
             "-S", session, "dash", "-c", inner)
        if program == "demo":
            hinted = wait_for(lambda: SCREEN_HINT in tmux("capture-pane", "-p", "-t", name),
                              timeout=10)
            checks.expect(hinted, f"{label}: a row says screen is why")
            for _ in range(50):
                if os.path.exists(done):
                    break
                tmux("send-keys", "-t", name, "q")
                wait_for(lambda: os.path.exists(done), timeout=0.3)
        checks.expect(wait_for(lambda: os.path.exists(done), timeout=20), f"{label}: ends")
        last = tmux("capture-pane", "-p", "-t", name).rstrip("\n").split("\n")[-1].strip()
        checks.expect(last == "[]", f"{label}: the hardstatus line unchanged", repr(last))
        title = subprocess.run(["screen", "-S", session, "-Q", "title"], capture_output=True,
                               text=True, env=ENVIRONMENT).stdout.strip()
        checks.expect(title == "dash", f"{label}: the window's title unchanged", repr(title))
        subprocess.run(["screen", "-S", session, "-X", "quit"], env=ENVIRONMENT,
                       capture_output=True)
        tmux("kill-session", "-t", name)


def check_screen_colours():
    """GNU screen 4 has no 24-bit colour, and COLORTERM=truecolor comes from the outer terminal:
    the grey banner and its ansi text art reach the screen as greys, with no other attribute
    (screen reads 38;2;r;g;b as dim, then r, g and b as colours of their own)."""
    rc = os.path.join(folder, "colours-screenrc")
    with open(rc, "w") as f:
        f.write("startup_message off\n")
    for how in ("", "--format ansi "):
        global count
        count += 1
        label = f"screen, COLORTERM=truecolor: render {how}--colour 1001 HI"
        done = os.path.join(folder, f"c{count}")
        name, session = f"colours{count}", f"varnok52-{os.getpid()}-{count}"
        tmux("new-session", "-d", "-s", name, "-x", "80", "-y", "24", "-e", "COLORTERM=truecolor",
             "screen", "-c", rc, "-S", session, "dash", "-c",
             f"{TOOL} render {how}--colour 1001 HI; echo > {done}; exec sleep 600")
        checks.expect(wait_for(lambda: os.path.exists(done), timeout=20), f"{label}: ends")
        wait_for(lambda: "\u2580" in tmux("capture-pane", "-p", "-t", name), timeout=5)
        captured = tmux("capture-pane", "-p", "-e", "-t", name)
        colours = {c for row in cells(captured) for _, fg, bg in row for c in (fg, bg) if c}
        checks.expect(len(colours) > 2 and all(r == g == b for r, g, b in colours),
                      f"{label}: greys only", f"{sorted(colours)[:6]}")
        others = [codes for codes in re.findall(r"\x1b\[([0-9;]*)m", captured)
                  if not re.fullmatch(r"(0|39|49|[34]8;5;\d+)?", codes)]
        checks.expect(not others, f"{label}: colours and nothing else", f"{others[:4]}")
        # A screen session outlives the pane it was attached in: end it, not only the pane.
        subprocess.run(["screen", "-S", session, "-X", "quit"], env=ENVIRONMENT,
                       capture_output=True)
        tmux("kill-session", "-t", name)


def main():
    tmux("new-session", "-d", "-s", "keeper", "sleep", "86400")
    try:
        check_tmux_banners()
        check_tmux_title()
        check_screen()
        check_screen_colours()
    finally:
        tmux("kill-server")
        subprocess.run(["rm", "-rf", folder])
    checks.finish()


main()
