#!/usr/bin/env python3
"""Draws Stowlet's icon: a log sheet on a blue tile with an arrow into a tray, stowing it away.

Writes src/ui/icons/stowlet-<size>.png for 16, 32, 48 and 256 pixels and src/ui/icons/stowlet.ico
holding all four. Only the standard library: shapes are sampled 4 x 4 times per pixel.

    python3 scripts/make-icon.py
"""

import math
import os
import struct
import zlib

SIZES = (16, 32, 48, 256)
SAMPLES = 4

BLUE_TOP = (58, 124, 222)
BLUE_BOTTOM = (28, 78, 170)
SHEET = (255, 255, 255)
FOLD = (205, 218, 236)
INK = (120, 138, 168)
TRAY = (246, 166, 35)
TRAY_DARK = (198, 120, 16)


def rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2


def in_polygon(x, y, points):
    inside = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            inside = not inside
    return inside


# The picture on a 1 x 1 square; the first shape that holds a point gives its colour.
SHEET_OUTLINE = [(0.24, 0.12), (0.58, 0.12), (0.72, 0.26), (0.72, 0.66), (0.24, 0.66)]
FOLD_CORNER = [(0.58, 0.12), (0.72, 0.26), (0.58, 0.26)]
ARROW = [(0.44, 0.50), (0.56, 0.50), (0.56, 0.60), (0.64, 0.60), (0.50, 0.74), (0.36, 0.60),
         (0.44, 0.60)]


def colour_at(x, y, size):
    if in_polygon(x, y, ARROW):
        return TRAY_DARK
    tray = rounded_rect(x, y, 0.16, 0.70, 0.84, 0.86, 0.04)
    if tray and not rounded_rect(x, y, 0.24, 0.62, 0.76, 0.78, 0.02):
        return TRAY
    if in_polygon(x, y, FOLD_CORNER):
        return FOLD
    if in_polygon(x, y, SHEET_OUTLINE):
        # Small icons get thicker lines, fewer of them.
        lines = (0.24, 0.36, 0.48) if size < 32 else (0.22, 0.30, 0.38, 0.46)
        thickness = 0.06 if size < 32 else 0.035
        for top in lines:
            right = 0.54 if top < 0.26 else 0.64
            if 0.31 <= x <= right and top <= y <= top + thickness:
                return INK
        return SHEET
    if rounded_rect(x, y, 0.04, 0.04, 0.96, 0.96, 0.18):
        t = y
        return tuple(round(a + (b - a) * t) for a, b in zip(BLUE_TOP, BLUE_BOTTOM))
    return None


def render(size):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    c = colour_at(x, y, size)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a),
                              round(255 * a / SAMPLES**2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    # Every entry is PNG-compressed, which Windows reads since Vista.
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    data = b""
    for size, image in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "ui", "icons")
    os.makedirs(out, exist_ok=True)
    images = []
    for size in SIZES:
        image = png(size, render(size))
        images.append((size, image))
        with open(os.path.join(out, f"stowlet-{size}.png"), "wb") as f:
            f.write(image)
    with open(os.path.join(out, "stowlet.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
