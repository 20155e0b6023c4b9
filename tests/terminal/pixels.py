"""Pictures as the terminal tests see them: PNG palettes, screenshots, and the picture a
terminal should show when it has to be scaled down (each pixel the palette colour nearest to
the average of the area it covers)."""
import os
import struct
import subprocess
import tempfile

from check import wait_for


def png_palette(path):
    """The colours a palette or greyscale PNG can hold, as (r, g, b) tuples: its PLTE entries,
    or the greys of its depth."""
    with open(path, "rb") as f:
        data = f.read()
    depth, colour_type = data[24], data[25]
    if colour_type == 0:
        return [(level * 255 // ((1 << depth) - 1),) * 3 for level in range(1 << depth)]
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"PLTE":
            body = data[at + 8:at + 8 + length]
            return [tuple(body[i:i + 3]) for i in range(0, length, 3)]
        at += 12 + length
    raise ValueError(f"{path}: no palette")


def rgb_pixels(path):
    """(width, height, bytes of r, g, b per pixel) of any picture ImageMagick reads."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          text=True, check=True).stdout.split()
    pixels = subprocess.run(["convert", path, "rgb:-"], capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), pixels


def _weights(source, target):
    """For each target index, the (source index, share) pairs of its equal part of the source."""
    weights = []
    for t in range(target):
        start, end = t * source / target, (t + 1) * source / target
        pairs = []
        s = int(start)
        while s < end and s < source:
            share = min(s + 1, end) - max(s, start)
            if share > 1e-12:
                pairs.append((s, share))
            s += 1
        weights.append(pairs)
    return weights


def scaled_down(width, height, pixels, palette, new_width, new_height):
    """The picture at new_width x new_height, area-averaged into the palette's colours."""
    across = _weights(width, new_width)
    rows = []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        out = []
        for pairs in across:
            r = g = b = 0.0
            for s, share in pairs:
                r += row[s * 3] * share
                g += row[s * 3 + 1] * share
                b += row[s * 3 + 2] * share
            out.append((r, g, b))
        rows.append(out)
    down = _weights(height, new_height)
    area = (width / new_width) * (height / new_height)
    result = []
    for pairs in down:
        line = []
        for x in range(new_width):
            r = g = b = 0.0
            for s, share in pairs:
                c = rows[s][x]
                r += c[0] * share
                g += c[1] * share
                b += c[2] * share
            average = (r / area, g / area, b / area)
            line.append(min(palette, key=lambda p: sum((p[i] - average[i]) ** 2
                                                      for i in range(3))))
        result.append(line)
    return result




def expected_picture(png_path, width, height):
    """The PNG as a terminal should show it at width x height: each pixel repeated for a whole
    factor, else scaled down. Rows of (r, g, b)."""
    png_width, png_height, png = rgb_pixels(png_path)
    if width >= png_width:
        factor = width // png_width
        return [[tuple(png[((y // factor) * png_width + x // factor) * 3:][:3])
                 for x in range(width)] for y in range(height)]
    return scaled_down(png_width, png_height, png, png_palette(png_path), width, height)


# Run in the terminal: its window size, "rows columns xpixels ypixels", from standard input.
WINSIZE = ("python3 -c 'import fcntl, struct, termios; "
           "print(*struct.unpack(\"HHHH\", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))'")


def placement(winsize, picture_width, picture_height, sixel):
    """The picture's size by the placement rules: the cell from the window's pixels (whole
    pixels: xterm counts its inner border in), the last row free, for sixel whole bands of 6; a
    whole factor where it fits (at most 4096 pixels a side), else down to fit."""
    rows, columns, pixel_width, pixel_height = winsize
    cell_width, cell_height = pixel_width // columns, pixel_height // rows
    room_width = columns * cell_width
    room_height = (rows - 1) * cell_height
    if sixel:
        room_height = room_height // 6 * 6
    scale = min(room_width / picture_width, room_height / picture_height)
    if scale >= 1:
        factor = max(1, min(int(scale), 4096 // max(picture_width, picture_height)))
        return picture_width * factor, picture_height * factor
    return max(1, int(picture_width * scale)), max(1, int(picture_height * scale))


def banner_factor(winsize, scale):
    """The whole factor a banner's pixel is drawn at in pixel graphics: no wider than a column
    and no taller than half a row at --scale 1, times the scale."""
    rows, columns, pixel_width, pixel_height = winsize
    return max(1, int(scale * min(pixel_width // columns, (pixel_height // rows) / 2)))


def screenshot(display, path):
    subprocess.run(["import", "-display", display, "-window", "root", path], capture_output=True)
    return rgb_pixels(path)


def differs(shot, picture, left, top, x, y):
    """The largest channel difference between the expected pixel (x, y) and the screenshot's."""
    at = ((y + top) * shot[0] + x + left) * 3
    return max(abs(shot[2][at + i] - picture[y][x][i]) for i in range(3))


def find_picture(shot, picture, tolerance=2):
    """Where the picture lies in the screenshot, within 24 pixels of its top-left corner (inside
    borders and scroll bars): the offset at which its top rows match (but for a few pixels that
    lie halfway between two colours when scaled), the best such offset: a picture drawn in the
    terminal's own colours nearly matches a row off, where its edge meets the page."""
    area = [(x, y) for y in range(0, min(55, len(picture)))
            for x in range(0, min(120, len(picture[0])), 3)]
    best, fewest = None, len(area) // 50 + 1
    for top in range(0, 24):
        for left in range(0, 24):
            wrong = 0
            for x, y in area:
                wrong += differs(shot, picture, left, top, x, y) > tolerance
                if wrong >= fewest:
                    break
            if wrong < fewest:
                best, fewest = (left, top), wrong
                if wrong == 0:
                    return best
    return best


def count_differences(shot, picture, place, tolerance=2):
    left, top = place
    return sum(differs(shot, picture, left, top, x, y) > tolerance
               for y in range(len(picture)) for x in range(len(picture[0])))


def check_banner(checks, tool, tolerance, display, start, label, png_paths):
    """`varnok52 render HI` as the first thing in a fresh terminal: at --scale 1 and 2, the PNG
    at the banner's factor, from the top (nothing scrolled), every pixel as the PNG's."""
    for scale, png_path in png_paths.items():
        folder = tempfile.mkdtemp(prefix="varnok52-banner-")
        script = (f"cd {folder}; {WINSIZE} > winsize; "
                  f"env -u DISPLAY {tool} render --scale {scale} HI; echo > done; exec sleep 600")
        terminal = start(script)
        name = f"{label} render --scale {scale} HI"
        try:
            ended = wait_for(lambda: os.path.exists(f"{folder}/done"), timeout=20)
            checks.expect(ended, f"{name}: ends")
            winsize = tuple(map(int, open(f"{folder}/winsize").read().split()))
            factor = banner_factor(winsize, 1) * scale
            model = rgb_pixels(png_path)
            picture = expected_picture(png_path, model[0] // scale * factor,
                                              model[1] // scale * factor)
            shot = f"{folder}/shot.png"
            place = wait_for(lambda: find_picture(screenshot(display, shot),
                                                  picture, tolerance=tolerance),
                             timeout=15, step=0.3)
            checks.expect(place is not None, f"{name}: {len(picture)} pixels tall (15 x "
                          f"{factor}) from the top, nothing scrolled", f"window {winsize}")
            if place:
                wrong = count_differences(screenshot(display, shot), picture,
                                                 place, tolerance=tolerance)
                checks.expect(wrong == 0, f"{name}: every pixel as the PNG's", f"{wrong} differ")
                print(f"# {name}: {len(picture[0])}x{len(picture)} pixels, factor {factor}, "
                      f"cell {winsize[2] // winsize[1]}x{winsize[3] // winsize[0]}")
        finally:
            terminal.kill()
            terminal.wait()
            subprocess.run(["rm", "-rf", folder])


def theme(foreground, background):
    """The options that draw a model in a terminal's own colours: a banner that asks for no
    colours shows its ink in the terminal's foreground, and no box, only the terminal's
    background."""
    return ["--ink", foreground, "--background", background]


def check_long_banner(checks, tool, display, start, label, folder, colours):
    """A banner of nine lines, taller than the window: it scrolls at its size, as text does, and
    is never shrunk to the free rows. The last line on the screen is every pixel the one-line
    banner of its text at the same factor, in the terminal's `colours` (theme's options), found
    anywhere down the screen."""
    lines = [f"L{n}" for n in range(1, 9)] + ["END"]
    end_png = f"{folder}/end.png"
    subprocess.run([tool, "render", "-o", end_png, *colours, "END"], check=True)
    text = "\\n".join(lines)
    script = (f"cd {folder}; {WINSIZE} > winsize9; env -u DISPLAY {tool} render "
              f"\"$(printf '{text}')\"; echo > done9; exec sleep 600")
    terminal = start(script)
    name = f"{label} render of 9 lines"
    try:
        ended = wait_for(lambda: os.path.exists(f"{folder}/done9"), timeout=20)
        checks.expect(ended, f"{name}: ends")
        winsize = tuple(map(int, open(f"{folder}/winsize9").read().split()))
        factor = banner_factor(winsize, 1)
        width, height = rgb_pixels(end_png)[:2]
        picture = expected_picture(end_png, width * factor, height * factor)
        shot = f"{folder}/shot9.png"

        def last_line():
            taken = screenshot(display, shot)
            for top in range(taken[1] - len(picture), -1, -1):
                for left in range(0, 24):
                    if all(differs(taken, picture, left, top, x, y) <= 2
                           for y in range(len(picture)) for x in range(0, len(picture[0]), 3)):
                        return left, top
            return None
        place = wait_for(last_line, timeout=15, step=0.5)
        checks.expect(place is not None, f"{name}: the last line {len(picture)} pixels tall "
                      f"(15 x {factor}), as a one-line banner", f"window {winsize}")
        if place:
            wrong = count_differences(screenshot(display, shot), picture, place)
            checks.expect(wrong == 0, f"{name}: the last line every pixel as the PNG's",
                          f"{wrong} differ")
            print(f"# {name}: last line {len(picture[0])}x{len(picture)} pixels at "
                  f"{place}, factor {factor}, cell {winsize[2] // winsize[1]}x"
                  f"{winsize[3] // winsize[0]}")
    finally:
        terminal.kill()
        terminal.wait()
