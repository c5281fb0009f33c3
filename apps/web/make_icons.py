#!/usr/bin/env python3
"""Writes the web app's icons (icon-192.png, icon-512.png) into the folder given.

The picture is drawn here, pixel by pixel: a scale seen from the front on the
game's green, with a dark display, so no image file lives in the repository.
"""
import struct
import sys
import zlib

BACKGROUND = (46, 125, 91)
BODY = (240, 240, 236)
DISPLAY = (32, 36, 40)
DIGITS = (120, 230, 140)


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(u, v):
    """The colour at (u, v) in [0, 1)^2, v down."""
    if inside_round_rect(u, v, 0.16, 0.5, 0.84, 0.78, 0.06):
        if inside_round_rect(u, v, 0.3, 0.58, 0.7, 0.7, 0.02):
            # three bars standing in for digits
            for i in range(3):
                if 0.34 + i * 0.12 <= u <= 0.42 + i * 0.12 and 0.61 <= v <= 0.67:
                    return DIGITS
            return DISPLAY
        return BODY
    if inside_round_rect(u, v, 0.1, 0.4, 0.9, 0.46, 0.03):  # the plate
        return BODY
    if inside_round_rect(u, v, 0.44, 0.44, 0.56, 0.52, 0.0):  # the stem
        return BODY
    if (u - 0.5) ** 2 + (v - 0.28) ** 2 <= 0.1 ** 2:  # something being weighed
        return (250, 190, 60)
    return BACKGROUND


def png(size):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            row.extend(pixel((x + 0.5) / size, (y + 0.5) / size))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
