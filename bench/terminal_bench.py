#!/usr/bin/env python3
"""Bytes written and time to the first full frame for each terminal mode of varnok52-demo, side
by side with img2sixel and chafa showing the headless PNG in a terminal of the same size.
img2sixel is given the very picture the demo's sixel image shows (decoded back to a PNG, at the
size the demo chose for the terminal), so that both encode the same pixels.

Each program runs on a pseudo-terminal of COLUMNS x ROWS cells of CELL_WIDTH x CELL_HEIGHT pixels
whose other side plays a terminal of the mode: it answers the probe as a kitty, a sixel or a
plain terminal would. The frame is complete when the program has been silent for IDLE seconds
(or has ended); its time is that of its last byte, counted from the start of the process.

Usage: terminal_bench.py DEMO TOOL [RUNS] [COLUMNSxROWS]"""
import fcntl
import os
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import zlib

COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 160, 50, 8, 20
IDLE = 0.4
REPLIES = {
    "kitty": "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c",
    "sixel": "\x1b[?62;4;22c",
    "symbols": "\x1b[?62;22c",
}


def run(command, mode, ends_itself):
    """(what the program wrote before its first pause, seconds to the last byte of it)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ,
                struct.pack("HHHH", ROWS, COLUMNS, COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT))
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(TERM="xterm-256color", COLORTERM="truecolor")
    start = time.monotonic()
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                               env=environment, start_new_session=True)
    os.close(slave)
    output = b""
    last = start
    answered = 0  # attributes requests answered: the probe asks in rounds, each ending in one
    while True:
        ready, _, _ = select.select([master], [], [], IDLE)
        if not ready:
            break
        try:
            chunk = os.read(master, 1 << 16)
        except OSError:  # the program ended and closed the terminal
            break
        if not chunk:
            break
        output += chunk
        last = time.monotonic()
        while output.count(b"\x1b[c") > answered:
            os.write(master, REPLIES[mode].encode())
            answered += 1
    if not ends_itself:
        os.write(master, b"q")
    process.wait()
    os.close(master)
    return output, last - start


def sixel_png(data, path):
    """Writes the first sixel image in `data` as a palette PNG of its pixels (all painted)."""
    start = data.index(b"q", data.index(b"\x1bP")) + 1
    body = data[start:data.index(b"\x1b\\", start)].decode()
    raster = re.match(r'"1;1;(\d+);(\d+)', body)
    width, height = int(raster[1]), int(raster[2])
    pixels = bytearray(width * height)
    levels = {}
    register = x = top = 0
    for token in re.finditer(r"#(\d+)(?:;2;(\d+);(\d+);(\d+))?|!(\d+)([?-~])|([?-~$-])",
                             body[raster.end():]):
        if token[1]:
            register = int(token[1])
            if token[2]:
                levels[register] = bytes(round(int(token[k]) * 255 / 100) for k in (2, 3, 4))
            continue
        sixel = token[6] or token[7]
        if sixel in "$-":
            x, top = 0, top + 6 * (sixel == "-")
            continue
        for _ in range(int(token[5] or 1)):
            for row in range(6):
                if (ord(sixel) - 63) >> row & 1:
                    pixels[(top + row) * width + x] = register
            x += 1

    def chunk(kind, content):
        return (struct.pack(">I", len(content)) + kind + content +
                struct.pack(">I", zlib.crc32(kind + content)))

    rows = b"".join(b"\0" + pixels[y * width:(y + 1) * width] for y in range(height))
    palette = b"".join(levels.get(r, b"\0\0\0") for r in range(max(levels) + 1))
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
                  chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(rows)) +
                  chunk(b"IEND", b""))


def main():
    demo, tool = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    if len(sys.argv) > 4:
        global COLUMNS, ROWS
        COLUMNS, ROWS = (int(n) for n in sys.argv[4].split("x"))
    for program in ("img2sixel", "chafa"):
        if shutil.which(program) is None:
            sys.exit(f"{program} is missing (see scripts/debian-packages.txt)")
    folder = tempfile.mkdtemp(prefix="varnok52-bench-")
    png = os.path.join(folder, "demo.png")
    subprocess.run([tool, "screenshot", png], check=True)
    shown = os.path.join(folder, "shown.png")
    sixel_png(run([demo], "sixel", False)[0], shown)
    symbols = ["--symbols", "block+sextant+space", "-c", "full", "--scale", "max"]
    cases = [
        ("kitty", "varnok52-demo", [demo], False),
        ("kitty", "chafa -f kitty", ["chafa", "-f", "kitty", png], True),
        ("sixel", "varnok52-demo", [demo], False),
        ("sixel", "img2sixel", ["img2sixel", "-r", "nearest", "-d", "none", shown], True),
        ("sixel", "chafa -f sixels", ["chafa", "-f", "sixels", png], True),
        ("symbols", "varnok52-demo", [demo], False),
        ("symbols", "chafa -f symbols", ["chafa", "-f", "symbols", *symbols, png], True),
    ]
    print(f"terminal {COLUMNS}x{ROWS} cells of {CELL_WIDTH}x{CELL_HEIGHT} pixels, "
          f"median of {runs} runs")
    print(f"{'mode':8} {'program':18} {'bytes':>8} {'first frame ms':>15}")
    for mode, name, command, ends_itself in cases:
        results = [run(command, mode, ends_itself) for _ in range(runs)]
        size = statistics.median(len(r[0]) for r in results)
        seconds = statistics.median(r[1] for r in results)
        print(f"{mode:8} {name:18} {size:8.0f} {seconds * 1000:15.1f}")
    shutil.rmtree(folder)


main()
