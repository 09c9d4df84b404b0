#!/usr/bin/env python3
"""Writes small animation files used as the starting corpus of the animation
reader's fuzz target: a one-frame preview (revision 1), the same with bare PNG
streams (revision 0), and a two-bitmap, three-frame animation."""
import os
import struct
import sys
import zlib


def png(width, height, seed):
    rows = b""
    for y in range(height):
        rows += b"\x00" + bytes(((x * 37 + y * 11 + seed) & 0xFF) for x in range(width * 4))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def text_float(value):
    text = b"%f" % value
    return bytes([len(text)]) + text


def frame(bitmap, x, y, z, w, h, angle, ticks, flags):
    out = struct.pack("<h", bitmap)
    for v in (x, y, z, w, h, angle):
        out += text_float(v)
    return out + struct.pack("<ii", ticks, flags)


def animation(revision, bitmaps, frames, flags):
    out = b"OCDAS" + b"\0" * 6 + bytes([revision]) + struct.pack("<h", len(bitmaps))
    for b in bitmaps:
        out += (struct.pack("<i", len(b)) + b) if revision == 1 else b
    out += struct.pack("<h", len(frames)) + b"".join(frames) + struct.pack("<i", flags)
    return out


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "fuzz", "seeds", "animation_file_fuzz")
    os.makedirs(target, exist_ok=True)
    face = png(4, 3, 1)
    seeds = {
        "preview.qva": animation(1, [face], [frame(0, 0, 0, 0, 4, 3, 0, 1, 0)], 0),
        "revision0.qva": animation(0, [face], [frame(0, 0, 0, 0, 4, 3, 0, 1, 0)], 0),
        "three_frames.qva": animation(1, [face, png(2, 5, 9)], [
            frame(0, 0, 0, 0, 4, 3, 0, 2, 0),
            frame(1, 1.5, -2, 3, -1, -1, 0.25, 0, 1),
            frame(1, 0, 0, 0, 8, 10, 0, 3, 2)], 1),
    }
    for name, data in seeds.items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
