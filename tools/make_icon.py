#!/usr/bin/env python3
"""Writes the window icon images data/allegro_icon_<size>.png.

The icon is a 16 x 16 pixel-art face (the avatar editor's subject) scaled up
without filtering to each size the desktop may ask for.
"""
import os
import struct
import sys
import zlib

FACE = [
    "................",
    ".....######.....",
    "...##oooooo##...",
    "..#oooooooooo#..",
    ".#oooooooooooo#.",
    ".#ooo#oooo#ooo#.",
    "#oooo#oooo#oooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oo#oooooooo#oo#",
    "#ooo#oooooo#ooo#",
    ".#ooo######ooo#.",
    ".#oooooooooooo#.",
    "..#oooooooooo#..",
    "...##oooooo##...",
    ".....######.....",
]
COLOURS = {
    ".": (0, 0, 0, 0),
    "#": (40, 24, 48, 255),
    "o": (255, 200, 64, 255),
}
SIZES = [16, 24, 32, 48, 64, 256]


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def icon(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.extend(COLOURS[FACE[y * 16 // size][x * 16 // size]])
        rows.append(row)
    return png(size, size, rows)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    for size in SIZES:
        with open(os.path.join(out, "allegro_icon_%d.png" % size), "wb") as f:
            f.write(icon(size))


if __name__ == "__main__":
    main()
