"""Pictures as the terminal tests see them: PNG palettes, screenshots, and the picture a
terminal should show when it has to be scaled down (each pixel the palette colour nearest to
the average of the area it covers)."""
import struct
import subprocess


def png_palette(path):
    """The PLTE entries of a palette PNG, as (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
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


