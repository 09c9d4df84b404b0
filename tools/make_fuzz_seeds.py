#!/usr/bin/env python3
"""Writes the starting corpus of the fuzz targets that read whole files: the
avatar with its tag file, theme files, glyph-sheet and bitmap fonts, packed
files read through the adapter, packed-file writing programs and nine-patch
image files, and typing into the text elements. Each seed is laid out as its target's header comment describes.

Usage: make_fuzz_seeds.py [seeds folder]   (default: fuzz/seeds beside tools/)
"""
import os
import struct
import sys
import zlib


# ---- image files ------------------------------------------------------------

def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def with_chunks(data, chunks):
    """A PNG with chunks put right after its header."""
    return data[:33] + b"".join(chunks) + data[33:]


def pcx_rle(line):
    out = b""
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and run < 63 and line[i + run] == line[i]:
            run += 1
        if run > 1 or line[i] >= 0xC0:
            out += bytes([0xC0 | run])
        out += bytes([line[i]])
        i += run
    return out


def pcx_truecolor(width, height, pixel):
    """A 24-bit PCX (three planes, lines padded to even length)."""
    per_line = width + (width & 1)
    header = struct.pack("<BBBBhhhhhh", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + b"\x00" + bytes([3]) + struct.pack("<hh", per_line, 1) + bytes(58)
    body = b""
    for y in range(height):
        for plane in range(3):
            line = bytes(pixel(x, y)[plane] for x in range(width)) + bytes(per_line - width)
            body += pcx_rle(line)
    return header + body


def pcx_indexed(width, height, index, palette):
    """An 8-bit PCX with its 256-colour palette."""
    per_line = width + (width & 1)
    header = struct.pack("<BBBBhhhhhh", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + b"\x00" + bytes([1]) + struct.pack("<hh", per_line, 1) + bytes(58)
    body = b""
    for y in range(height):
        body += pcx_rle(bytes(index(x, y) for x in range(width)) + bytes(per_line - width))
    colours = b"".join(bytes(palette(i)) for i in range(256))
    return header + body + b"\x0c" + colours


def bmp(width, height, pixel):
    """A 24-bit bottom-up BMP."""
    pad = (4 - (width * 3) % 4) % 4
    rows = b""
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b = pixel(x, y)[:3]
            rows += bytes([b, g, r])
        rows += bytes(pad)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(rows), 0, 0, 14 + len(info)) + info + rows


CLEAR, BLACK, WHITE = (0, 0, 0, 0), (0, 0, 0, 255), (255, 255, 255, 255)


def frame(x, y, size=7, opaque_ring=False):
    """The default theme's nine-patch: markers at the middle of the top row
    and left column, a black-bordered white square inside."""
    mid, last = size // 2, size - 1
    if (y == 0 and x == mid) or (x == 0 and y == mid):
        return BLACK
    if 1 <= x <= last - 1 and 1 <= y <= last - 1:
        return BLACK if x in (1, last - 1) or y in (1, last - 1) else WHITE
    return WHITE if opaque_ring else CLEAR


def face_pixel(x, y):
    return ((x * 37) & 0xFF, (y * 53) & 0xFF, (x * y) & 0xFF, 0 if (x + y) % 7 == 0 else 255)


# ---- packed files -----------------------------------------------------------

def lzss_literals(data):
    """An LZSS stream of literals only: flag bytes of ones before each eight."""
    out = b""
    for i in range(0, len(data), 8):
        group = data[i:i + 8]
        out += bytes([(1 << len(group)) - 1]) + group
    return out


def raw_image(width, height):
    return struct.pack("<hh", width, height) + bytes((x * 11 + y) & 0xFF for y in range(height) for x in range(width))


# ---- the seeds --------------------------------------------------------------

def avatar_seeds():
    def seed(choice, image, tags):
        return bytes([choice]) + struct.pack("<I", len(image))[:3] + image + tags

    tags = b"[Tags]\nname=Pello\nauthor=Someone\ncomment=A seed\n"
    return {
        "png_with_tags": seed(0, png(16, 4, face_pixel), tags),
        "pcx_without_author": seed(1, pcx_truecolor(8, 3, face_pixel), b"[Tags]\nname=P\ncomment=\n"),
        "pda_without_tags": seed(2, png(8, 2, face_pixel), b""),
        "narrow_png": seed(0, png(3, 3, face_pixel), tags),
        # Chunks before the image data that the size check walks past: a
        # gamma and a text chunk; and one text chunk claiming 2 GB.
        "png_with_chunks": seed(0, with_chunks(png(16, 4, face_pixel), [
            png_chunk(b"gAMA", struct.pack(">I", 100000)), png_chunk(b"tEXt", b"Comment\x00seed")]), tags),
        "png_claiming_2gb": seed(0, with_chunks(png(16, 4, face_pixel), [
            struct.pack(">I", 0x7FFFFFF0) + b"tEXt" + b"Comment\x00"]), tags),
    }


def theme_seeds():
    return {
        "full_theme": b"\x00[Default]\nbitmap 0 = frame.png\ncolor 0 = FFFFFF\ncolor 1 = 00FF0080\n"
                      b"font 0 = font.ttf\nfont 1 = \nfont size = 12\n[State 1]\ncolor 2 = A0A0A0\n"
                      b"font 0 = font.ttf\nfont size = 16\n",
        "override_and_states": b"\x13font size override = 9\n[State 2]\nfont 0 = font.ttf\n"
                               b"[State 4]\nbitmap 1 = themes/frame.png\ncolor 3 = F\n",
        "refused_files": b"\x00[Default]\nbitmap 0 = wide.png\nbitmap 2 = junk.png\nbitmap 3 = missing.png\n"
                         b"font 2 = junk.png\nfont 3 = font.ttf\nfont size = -20\n",
        "colours": b"\x00[Default]\ncolor 0 = zz11\ncolor 1 = 0102030405\ncolor 2 = -1\ncolor 3 = ff8\n",
    }


def font_seeds():
    def seed(side, image):
        return struct.pack("<H", len(side)) + side + image

    # A 16 x 8 sheet of two glyph cells, and its side file.
    sheet = png(16, 8, lambda x, y: WHITE if (x // 8 + y) % 2 else CLEAR)
    side = b"[Settings]\nadjust=1.000000\nscale=0.500000\n"
    for c in range(256):
        side += b"[glyph %d]\nx=%d\ny=0\nwidth=%d\nheight=8\n" % (c, 8 * (c % 2), 3 + c % 5)

    # An image in the layout bitmap fonts are grabbed from: yellow borders,
    # one 3 x 5 magenta cell per character 32 to 126 with a reddish pixel.
    def grab(x, y):
        if y == 0 or y == 6 or x % 4 == 0:
            return (255, 255, 0, 255)
        return (200, 10, 10, 255) if x % 4 == 2 and y == 3 else (255, 0, 255, 255)

    return {
        "sheet": seed(side, sheet),
        "sheet_default_keys": seed(b"[glyph 65]\nx=1\ny=1\nwidth=3\nheight=4\n", sheet),
        "bitmap_font": seed(b"", png(1 + 95 * 4, 7, grab)),
    }


def adapter_seeds():
    head = b"0123456789"
    picture = pcx_indexed(5, 3, lambda x, y: (x + 2 * y) % 4, lambda i: (i * 60 % 256, i * 90 % 256, i * 20 % 256))

    def seed(control, offset, packed):
        return bytes([control]) + struct.pack("<H", offset) + packed

    return {
        "stored_pcx": seed(0, len(head), b"vkr." + head + picture + b"tail"),
        "compressed_pcx": seed(0, len(head), b"vkr!" + lzss_literals(head + picture + b"tail")),
        "plain_raw": seed(1 | 8 | 16, len(head), head + raw_image(3, 2)),
        "resource_pcx": seed(32, len(head), b"vkr." + head + picture),
        "resource_raw": seed(32 | 8, len(head), b"vkr!" + lzss_literals(head + raw_image(4, 4))),
    }


def write_seeds():
    # Operations: 0 block, 1 byte, 2 big-endian long, 3 little-endian word,
    # 4 text line, 5 open chunk (then a byte: bit 0 packs), 6 close chunk,
    # 7 long run (value, length / 37).
    block = bytes([0, 9]) + b"avatar  !!"
    return {
        "flat_stored": bytes([1]) + block + bytes([1, 65, 2, 1, 2, 3, 4, 3, 0x34, 0x12]) + bytes([4, 5]) + b"a\nb\r",
        "nested_chunks": bytes([0, 5, 0]) + block + bytes([5, 1, 7, 0, 200]) + bytes([5, 1, 7, 65, 30, 5, 1]) +
                         block + bytes([6, 6, 6]) + block,
        "compressed_root": bytes([2, 7, 7, 100, 5, 1, 7, 8, 120, 5, 0]) + block + bytes([6, 6, 1, 66]),
        "password": bytes([1 | 4, 5, 1, 0, 20]) + b"scrambled with a key" + bytes([6, 5, 0, 7, 1, 50]),
    }


def nine_patch_seeds():
    return {
        "frame.png": bytes([0]) + png(7, 7, frame),
        "large_frame.png": bytes([0 | 4 * 13]) + png(33, 21, lambda x, y: frame(x, y, 21)),
        # Allegro's own PCX loader wants lines without padding: an even width.
        "frame.pcx": bytes([1]) + pcx_truecolor(8, 7, lambda x, y: frame(x, y, opaque_ring=True)),
        "frame.bmp": bytes([2]) + bmp(7, 7, lambda x, y: frame(x, y, opaque_ring=True)),
        "no_name.png": bytes([3]) + png(5, 5, lambda x, y: frame(x, y, 5)),
    }


def text_entry_seeds():
    """Typing into the text elements: kind, character limit, buffer size,
    flags, initial length (16-bit little-endian), initial bytes, events."""
    ENTRY, ENTRY_AUX1, ENTRY_SIZE, MULTI_LINE, MULTI_LINE_SIZE, TEXT_BOX = range(6)

    def seed(kind, characters, size, flags, initial, events):
        return bytes([kind, characters, size - 1, flags]) + struct.pack("<H", len(initial)) + initial + events

    def chars(text):
        return b"".join(b"\x00" + bytes([ord(c)]) for c in text)

    def code_point(c):
        return b"\x01" + struct.pack("<i", c)

    BACKSPACE, DELETE, HOME, END, LEFT, RIGHT = b"\x03", b"\x04", b"\x05", b"\x06", b"\x07", b"\x08"
    CTRL_LEFT, CTRL_RIGHT, ENTER, TIMER = b"\x09", b"\x0a", b"\x0c", b"\x0d"

    def click(x, y):
        return b"\x0b" + bytes([x, y])

    euros = code_point(0x20AC) * 30
    editing = (chars("hello world") + HOME + CTRL_RIGHT + DELETE + LEFT + BACKSPACE + END + CTRL_LEFT +
               code_point(0x10348) + RIGHT + click(30, 4) + chars("x") + TIMER + ENTER)
    return {
        "entry_plain.bin": seed(ENTRY, 32, 1, 0x40, b"Pello", editing),
        "entry_0x80_aux1.bin": seed(ENTRY_AUX1, 64, 24, 0x40, b"\x80comment", chars("a" * 40)),
        "entry_overlong_size.bin": seed(ENTRY_SIZE, 40, 16, 0x40, b"\xc0\x80ab", euros),
        "entry_unterminated.bin": seed(ENTRY_SIZE, 40, 12, 0x41, b"\xe2\x82", chars("abc") + HOME + euros),
        "entry_digits.bin": seed(ENTRY, 5, 1, 0x42, b"64", chars("12a34567") + BACKSPACE + HOME),
        "entry_cut_end.bin": seed(ENTRY_AUX1, 20, 10, 0x40, b"ab\xc3", chars("xyz") + LEFT + LEFT + euros),
        "multi_line.bin": seed(MULTI_LINE, 50, 1, 0x40, b"A box:\ntype here", editing + ENTER + euros),
        "multi_line_size.bin": seed(MULTI_LINE_SIZE, 200, 32, 0x50, b"word \xff", euros + ENTER * 20),
        "multi_line_nul.bin": seed(MULTI_LINE_SIZE, 60, 20, 0x40, b"ab\x00\x80\x80\x80", chars("q" * 30)),
        "text_box.bin": seed(TEXT_BOX, 0, 1, 0x48, b"aaa bbb ccc\n" + b"x" * 300 + b" \xf0\x9f",
                             b"\x0e\x05\x0e\xfb" + TIMER),
    }


def undo_snapshot_seeds():
    """After one byte (odd: the target puts the chunks' checksums right),
    snapshots as the editor writes them: unfiltered rows in one zlib stream
    of stored blocks or of blocks in fixed codes whose matches repeat the
    pixel before (runs of one pixel, each new pixel unlike any earlier)."""
    def snapshot(width, height, pixel, level, strategy):
        rows = b""
        for y in range(height):
            rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))
        z = zlib.compressobj(level, zlib.DEFLATED, 15, 9, strategy)
        data = z.compress(rows) + z.flush()
        header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", data[:7]) +
                png_chunk(b"IDAT", data[7:]) + png_chunk(b"IEND", b""))

    def runs(x, y):
        run = (x + 3 * y) // 5 + 10 * y
        return (run * 37 % 251, run * 11 % 253, y * 40 + 3, 255 if run % 3 else 128)

    def fixed_code(symbol):
        """The fixed code of a literal/length symbol, bit-reversed, and its length."""
        if symbol < 144:
            code, bits = 0x30 + symbol, 8
        elif symbol < 256:
            code, bits = 0x190 + symbol - 144, 9
        elif symbol < 280:
            code, bits = symbol - 256, 7
        else:
            code, bits = 0xC0 + symbol - 280, 8
        return int(format(code, "0%db" % bits)[::-1], 2), bits

    def our_snapshot(width, height, pixel):
        """As the editor writes it: each row's filter byte and first pixel as
        literals, a pixel like the one before as matches at distance 4."""
        out = {"value": 0, "count": 0}

        def put(value, n):
            out["value"] |= value << out["count"]
            out["count"] += n

        base = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
                131, 163, 195, 227, 258]
        extra = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]

        def match(length):
            i = 28 if length == 258 else max(k for k in range(28) if base[k] <= length)
            put(*fixed_code(257 + i))
            put(length - base[i], extra[i])
            put(int("00011"[::-1], 2), 5)  # distance code 3: distance 4

        def repeat(n):
            while n > 0:
                k = min(n, 258)
                if n > 258 and n - 258 < 3:
                    k = n - 3
                match(k)
                n -= k

        rows = b""
        put(1, 1)  # the last block, fixed codes
        put(1, 2)
        for y in range(height):
            row = [bytes(pixel(x, y)) for x in range(width)]
            rows += b"\x00" + b"".join(row)
            for byte in b"\x00" + row[0]:
                put(*fixed_code(byte))
            run = 0
            for x in range(1, width + 1):
                if x < width and row[x] == row[x - 1]:
                    run += 1
                    continue
                repeat(4 * run)
                run = 0
                if x < width:
                    for byte in row[x]:
                        put(*fixed_code(byte))
        put(*fixed_code(256))
        stream = out["value"].to_bytes((out["count"] + 7) // 8, "little")
        data = b"\x78\x01" + stream + struct.pack(">I", zlib.adler32(rows))
        header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", data) +
                png_chunk(b"IEND", b""))

    def long_runs(x, y):
        run = int(((x + 1200 * y) / 8) ** 0.5)  # run r is about 16 r + 8 pixels long
        return (run * 37 % 251, run * 11 % 253, 200 - run % 150, 255 if run % 3 else 128)

    # The first byte asks the target to put the chunks' checksums right.
    return {
        "stored_8x2": b"\x01" + snapshot(8, 2, runs, 0, zlib.Z_DEFAULT_STRATEGY),
        "fixed_runs_8x2": b"\x01" + snapshot(8, 2, lambda x, y: (60, 61, 62, 128) if y else (1, 2, 3, 255), 1,
                                             zlib.Z_FIXED),
        "fixed_runs_20x3": b"\x00" + snapshot(20, 3, runs, 1, zlib.Z_FIXED),
        # Runs of up to 390 pixels: long matches, cut at 258.
        "fixed_long_runs_1200x4": b"\x01" + our_snapshot(1200, 4, long_runs),
    }


TARGETS = {
    "avatar_fuzz": avatar_seeds,
    "undo_snapshot_fuzz": undo_snapshot_seeds,
    "theme_fuzz": theme_seeds,
    "font_file_fuzz": font_seeds,
    "packfile_adapter_fuzz": adapter_seeds,
    "packfile_write_fuzz": write_seeds,
    "nine_patch_file_fuzz": nine_patch_seeds,
    "text_entry_fuzz": text_entry_seeds,
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "seeds")
    for target, make in TARGETS.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in make().items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
