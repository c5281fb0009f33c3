#!/usr/bin/env python3
"""Draws the game's icon: a scale seen from the front, on the game's green,
with a dark display and something golden being weighed.

The picture is a handful of shapes described here, written both as an SVG and
as PNGs whose edges are smoothed from each shape's distance to the pixel, so
no image file lives in the repository.

  make_icons.py web DIR             icon-192.png and icon-512.png, full bleed (maskable)
  make_icons.py hicolor DIR NAME    DIR/<N>x<N>/apps/NAME.png for the desktop's sizes,
                                    and DIR/scalable/apps/NAME.svg
"""
import math
import os
import struct
import sys
import zlib

GREEN = (46, 125, 91)
BODY = (240, 240, 236)
DISPLAY = (32, 36, 40)
DIGITS = (120, 230, 140)
GOLD = (250, 190, 60)

HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def scale_shapes():
    """The scale and its load, in the unit square (v down), back to front."""
    shapes = [
        ("circle", (0.5, 0.28, 0.1), GOLD),  # something being weighed
        ("rect", (0.44, 0.44, 0.56, 0.52, 0.0), BODY),  # the stem
        ("rect", (0.1, 0.4, 0.9, 0.46, 0.03), BODY),  # the plate
        ("rect", (0.16, 0.5, 0.84, 0.78, 0.06), BODY),  # the body
        ("rect", (0.3, 0.58, 0.7, 0.7, 0.02), DISPLAY),
    ]
    for i in range(3):  # three bars standing in for digits
        x0 = 0.34 + i * 0.12
        shapes.append(("rect", (x0, 0.61, x0 + 0.08, 0.67, 0.0), DIGITS))
    return shapes


def icon_shapes(full_bleed):
    """Full bleed for the web (the system masks it); a rounded tile with a
    margin for the desktop, where icons keep their own outline."""
    if full_bleed:
        return [("rect", (0.0, 0.0, 1.0, 1.0, 0.0), GREEN)] + scale_shapes()
    margin = 0.04
    inner = 1.0 - 2 * margin
    shapes = [("rect", (margin, margin, 1 - margin, 1 - margin, 0.18), GREEN)]
    for kind, g, colour in scale_shapes():
        if kind == "circle":
            g = (margin + g[0] * inner, margin + g[1] * inner, g[2] * inner)
        else:
            g = tuple(margin + c * inner for c in g[:4]) + (g[4] * inner,)
        shapes.append((kind, g, colour))
    return shapes


def distance(kind, g, x, y):
    """Signed distance from (x, y) to the shape's edge, negative inside."""
    if kind == "circle":
        return math.hypot(x - g[0], y - g[1]) - g[2]
    x0, y0, x1, y1, r = g
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - (x0 + x1) / 2) - hx, abs(y - (y0 + y1) / 2) - hy
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def bounds(kind, g):
    if kind == "circle":
        return g[0] - g[2], g[1] - g[2], g[0] + g[2], g[1] + g[2]
    return g[:4]


def raster(shapes, size):
    """RGBA rows: each shape laid over the last, its edge coverage taken from
    its distance to the pixel's centre (one pixel of smoothing)."""
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied
    for kind, g, colour in shapes:
        bx0, by0, bx1, by1 = bounds(kind, g)
        for py in range(max(0, int(by0 * size) - 1), min(size, int(by1 * size) + 2)):
            for px in range(max(0, int(bx0 * size) - 1), min(size, int(bx1 * size) + 2)):
                d = distance(kind, g, (px + 0.5) / size, (py + 0.5) / size) * size
                a = min(max(0.5 - d, 0.0), 1.0)
                if a <= 0.0:
                    continue
                p = pixels[py * size + px]
                for c in range(3):
                    p[c] = colour[c] * a + p[c] * (1 - a)
                p[3] = a + p[3] * (1 - a)
    rows = []
    for py in range(size):
        row = bytearray([0])
        for p in pixels[py * size:(py + 1) * size]:
            a = p[3]
            rgb = [round(p[c] / a) if a > 0 else 0 for c in range(3)]
            row.extend(rgb + [round(a * 255)])
        rows.append(bytes(row))
    return rows


def png(shapes, size):
    raw = zlib.compress(b"".join(raster(shapes, size)), 9)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def svg(shapes):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 1 1">']
    for kind, g, colour in shapes:
        fill = "#%02x%02x%02x" % colour
        if kind == "circle":
            parts.append(f'<circle cx="{g[0]:.4g}" cy="{g[1]:.4g}" r="{g[2]:.4g}" fill="{fill}"/>')
        else:
            x0, y0, x1, y1, r = g
            parts.append(f'<rect x="{x0:.4g}" y="{y0:.4g}" width="{x1 - x0:.4g}" height="{y1 - y0:.4g}" '
                         f'rx="{r:.4g}" fill="{fill}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) == 3 and argv[1] == "web":
        for size in (192, 512):
            write(f"{argv[2]}/icon-{size}.png", png(icon_shapes(True), size))
        return 0
    if len(argv) == 4 and argv[1] == "hicolor":
        out, name = argv[2], argv[3]
        shapes = icon_shapes(False)
        for size in HICOLOR_SIZES:
            write(f"{out}/{size}x{size}/apps/{name}.png", png(shapes, size))
        write(f"{out}/scalable/apps/{name}.svg", svg(shapes).encode())
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
