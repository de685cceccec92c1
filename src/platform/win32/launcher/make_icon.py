#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program icon (velmor.ico): an amber rounded square with a dark play mark.

Each size is a 32-bit BGRA bitmap entry (the largest a PNG, as Windows expects at 256 pixels),
edges smoothed by 4x4 supersampling. Run it again after
changing the drawing and commit the result; the Windows build only reads the file.
"""
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 256)
ACCENT = (0xFB, 0xBF, 0x24)
MARK = (0x0B, 0x0B, 0x0F)


def coverage(size, inside):
    """Fraction of each pixel that inside(x, y) holds, x and y in 0..1 (y downwards)."""
    steps = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(steps):
                for sx in range(steps):
                    hits += inside((px + (sx + 0.5) / steps) / size, (py + (sy + 0.5) / steps) / size)
            row.append(hits / (steps * steps))
        rows.append(row)
    return rows


def rounded_square(x, y, margin=0.04, radius=0.22):
    lo, hi = margin, 1 - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def play_mark(x, y):
    # A triangle pointing right, its centre of mass a little right of the square's centre.
    left, right, top, bottom = 0.36, 0.74, 0.27, 0.73
    if x < left or x > right:
        return False
    half = (bottom - top) / 2 * (right - x) / (right - left)
    return abs(y - 0.5) <= half


def rgba_rows(size):
    square = coverage(size, rounded_square)
    mark = coverage(size, play_mark)
    for py in range(size):
        row = []
        for px in range(size):
            m = mark[py][px]
            rgb = [round(a * (1 - m) + k * m) for a, k in zip(ACCENT, MARK)]
            row.append((*rgb, round(255 * square[py][px])))
        yield row


def png(size):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rgba_rows(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def entry(size):
    if size == 256:
        return png(size)
    pixels = bytearray()
    for row in reversed(list(rgba_rows(size))):  # bitmaps are stored bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask_row * size)


def main(path):
    images = [entry(s) for s in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "velmor.ico")
