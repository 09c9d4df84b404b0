#!/usr/bin/env python3
"""Writes PNG files of the kinds found in the wild, chunk by chunk, with the
pixels each must load as: gamma chunks of 1.0, 1/1.8 and 1/2.2 (and none, and
an sRGB chunk), palette, grey, grey with alpha, 16-bit and interlaced images,
and files whose chunks claim more bytes than the file holds.

Each case is a file NAME.png. The list cases.txt names every case with the
image's width and height and what must happen to it: "load" (then NAME.rgba
holds the pixels it loads as, 8-bit red, green, blue and alpha, row after
row) or "refuse" (a loader must refuse it before decoding anything).

Pixel art must load as stored: a gamma chunk changes nothing, 16-bit samples
keep their high byte, a palette or grey image with a tRNS chunk gets the
alpha it states. These are the pixels PIL reads too (PIL applies no gamma).

Usage: make_png_cases.py [folder]   (default: tests/editor/png_cases beside tools/)
"""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# Adam7: first column, first row, column step, row step of each pass.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # samples per pixel by colour type


def chunk(kind, body, claimed=None):
    """A chunk; `claimed` states a length other than the body's."""
    length = len(body) if claimed is None else claimed
    return struct.pack(">I", length) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def gamma_chunk(gamma):
    """gAMA for a file gamma of `gamma` (1 / 2.2 for most screens)."""
    return chunk(b"gAMA", struct.pack(">I", int(round(gamma * 100000))))


def pack_row(samples, depth):
    """The bytes of one row of samples at the given bit depth."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    per_byte = 8 // depth
    for i in range(0, len(samples), per_byte):
        byte = 0
        group = samples[i:i + per_byte]
        for j, s in enumerate(group):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def filtered(rows, depth, channels):
    """The rows with a filter byte each; the filters vary (none, Sub, Up,
    Average, Paeth) so the decoder's every path is taken."""
    bpp = max(1, depth * channels // 8)
    out = bytearray()
    previous = None
    for index, row in enumerate(rows):
        kind = index % 5
        prior = previous if previous is not None else bytes(len(row))
        line = bytearray()
        for i, x in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prior[i]
            c = prior[i - bpp] if i >= bpp else 0
            if kind == 0:
                predictor = 0
            elif kind == 1:
                predictor = a
            elif kind == 2:
                predictor = b
            elif kind == 3:
                predictor = (a + b) // 2
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line.append((x - predictor) & 0xFF)
        out.append(kind)
        out += line
        previous = row
    return bytes(out)


def image_data(width, height, depth, colour_type, sample, interlaced):
    """The uncompressed image data: sample(x, y) gives the pixel's samples."""
    channels = CHANNELS[colour_type]
    if not interlaced:
        rows = [pack_row([s for x in range(width) for s in sample(x, y)], depth) for y in range(height)]
        return filtered(rows, depth, channels)
    data = b""
    for x0, y0, dx, dy in ADAM7:
        xs = range(x0, width, dx)
        ys = range(y0, height, dy)
        if not xs or not ys:
            continue
        rows = [pack_row([s for x in xs for s in sample(x, y)], depth) for y in ys]
        data += filtered(rows, depth, channels)
    return data


def png(width, height, depth, colour_type, sample, before=(), after_palette=(), interlaced=False,
        idat_pieces=1):
    """A whole PNG file. `before` are chunks placed before PLTE (gAMA, sRGB,
    PLTE itself), `after_palette` chunks between PLTE and the image data
    (tRNS, text)."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    compressed = zlib.compress(image_data(width, height, depth, colour_type, sample, interlaced), 9)
    step = -(-len(compressed) // idat_pieces)
    idat = b"".join(chunk(b"IDAT", compressed[i:i + step]) for i in range(0, len(compressed), step))
    return (SIGNATURE + chunk(b"IHDR", header) + b"".join(before) + b"".join(after_palette) + idat +
            chunk(b"IEND", b""))


# ---- the pictures -------------------------------------------------------------

def level(x, y, k):
    """A spread of 8-bit levels, mid-tones above all: the ones gamma moves."""
    return (x * 37 + y * 23 + k * 71 + 9) % 256


def rgba_sample(x, y):
    alpha = [255, 128, 64, 1, 200][(x + 2 * y) % 5]
    return [level(x, y, 0), level(x, y, 1), level(x, y, 2), alpha]


def rgb_sample(x, y):
    return [level(x, y, 0), level(x, y, 1), level(x, y, 2)]


PALETTE = [((i * 53) % 256, (i * 97 + 30) % 256, (i * 151 + 60) % 256) for i in range(16)]
PALETTE_ALPHA = [0, 128, 255, 77, 200]  # tRNS for the first five entries; the rest opaque


def palette_index(x, y):
    return (x * 3 + y * 5) % 16


def grey_level(x, y):
    return level(x, y, 3)


def grey_alpha_sample(x, y):
    return [grey_level(x, y), [255, 128, 30][(x + y) % 3]]


def sixteen(v, x, y):
    """A 16-bit sample whose high byte is v, with a low byte that varies."""
    return v << 8 | (x * 19 + y * 7) & 0xFF


CASES = []


def case(name, width, height, data, pixel=None):
    """A case that loads (pixel(x, y) gives its RGBA) or, without `pixel`,
    one that must be refused."""
    CASES.append((name, width, height, data, pixel))


def build():
    w, h = 16, 9
    for label, gamma in [("none", None), ("1_0", 1.0), ("1_1p8", 1 / 1.8), ("1_2p2", 1 / 2.2)]:
        before = [gamma_chunk(gamma)] if gamma else []
        case("rgba_gamma_" + label, w, h, png(w, h, 8, 6, rgba_sample, before), rgba_sample)
        case("rgb_gamma_" + label, w, h, png(w, h, 8, 2, rgb_sample, before), lambda x, y: rgb_sample(x, y) + [255])
    case("rgba_srgb", w, h, png(w, h, 8, 6, rgba_sample, [chunk(b"sRGB", b"\x00")]), rgba_sample)

    plte = chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    trns = chunk(b"tRNS", bytes(PALETTE_ALPHA))

    def palette_pixel(x, y):
        i = palette_index(x, y)
        return list(PALETTE[i]) + [PALETTE_ALPHA[i] if i < len(PALETTE_ALPHA) else 255]

    case("palette8_gamma_1_0", w, h, png(w, h, 8, 3, lambda x, y: [palette_index(x, y)],
                                         [gamma_chunk(1.0), plte], [trns]), palette_pixel)
    case("palette4_gamma_1_1p8", w, h, png(w, h, 4, 3, lambda x, y: [palette_index(x, y)],
                                           [gamma_chunk(1 / 1.8), plte], [trns]), palette_pixel)

    case("grey8_gamma_1_1p8", w, h, png(w, h, 8, 0, lambda x, y: [grey_level(x, y)], [gamma_chunk(1 / 1.8)]),
         lambda x, y: [grey_level(x, y)] * 3 + [255])
    # Two-bit grey: levels 0, 85, 170, 255.
    case("grey2_gamma_1_0", w, h, png(w, h, 2, 0, lambda x, y: [(x + y) % 4], [gamma_chunk(1.0)]),
         lambda x, y: [(x + y) % 4 * 85] * 3 + [255])
    case("grey_alpha8_gamma_1_0", w, h, png(w, h, 8, 4, grey_alpha_sample, [gamma_chunk(1.0)]),
         lambda x, y: [grey_alpha_sample(x, y)[0]] * 3 + [grey_alpha_sample(x, y)[1]])

    case("rgba16_gamma_1_0", w, h,
         png(w, h, 16, 6, lambda x, y: [sixteen(v, x, y) for v in rgba_sample(x, y)], [gamma_chunk(1.0)]),
         rgba_sample)
    case("grey16_gamma_1_2p2", w, h,
         png(w, h, 16, 0, lambda x, y: [sixteen(grey_level(x, y), x, y)], [gamma_chunk(1 / 2.2)]),
         lambda x, y: [grey_level(x, y)] * 3 + [255])

    # Interlaced, of a size that leaves some passes short.
    iw, ih = 20, 11
    case("rgba_interlaced_gamma_1_2p2", iw, ih,
         png(iw, ih, 8, 6, rgba_sample, [gamma_chunk(1 / 2.2)], interlaced=True), rgba_sample)
    case("palette8_interlaced", iw, ih,
         png(iw, ih, 8, 3, lambda x, y: [palette_index(x, y)], [plte], [trns], interlaced=True), palette_pixel)

    # Text chunks and image data in several pieces, all within the file.
    case("rgba_text_and_pieces", w, h,
         png(w, h, 8, 6, rgba_sample, [gamma_chunk(1.0)],
             [chunk(b"tEXt", b"Comment\x00made by hand"), chunk(b"zTXt", b"Software\x00\x00" +
                                                               zlib.compress(b"a generator"))],
             idat_pieces=4),
         rgba_sample)

    # Chunks claiming more than the file holds. The first is the 57-byte
    # file of the report: a text chunk claiming 2 GB right after the header.
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 6, 0, 0, 0))
    case("text_claims_2gb", 8, 8, SIGNATURE + header + struct.pack(">I", 0x7FFFFFF0) + b"tEXt" +
         b"Comment\x00big\x00\x00\x00\x00\x00")
    case("text_claims_4gb", 8, 8, SIGNATURE + header + struct.pack(">I", 0xFFFFFFF0) + b"tEXt" + b"x" * 16)
    good = png(w, h, 8, 6, rgba_sample)
    # A text chunk claiming 1 GB between the image data and the end.
    at = good.index(b"IEND") - 4
    case("late_text_claims_1gb", w, h,
         good[:at] + struct.pack(">I", 1 << 30) + b"tEXt" + b"late\x00" + good[at:])
    # Image data claiming 100 MB.
    at = good.index(b"IDAT") - 4
    case("data_claims_100mb", w, h, good[:at] + struct.pack(">I", 100 << 20) + good[at + 4:])
    # An ICC profile chunk (compressed, so a decoder may allocate for it)
    # claiming 3 GB.
    case("iccp_claims_3gb", 8, 8, SIGNATURE + header + struct.pack(">I", 3 << 30) + b"iCCP" + b"p\x00\x00" +
         b"\x78\x9c" + b"\x00" * 12)
    # One byte short: the last chunk's checksum is cut off.
    case("end_cut_short", w, h, good[:-1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "editor", "png_cases")
    os.makedirs(out, exist_ok=True)
    build()
    listing = []
    for name, width, height, data, pixel in CASES:
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(data)
        if pixel:
            with open(os.path.join(out, name + ".rgba"), "wb") as f:
                f.write(b"".join(bytes(pixel(x, y)) for y in range(height) for x in range(width)))
        listing.append("%s %d %d %s\n" % (name, width, height, "load" if pixel else "refuse"))
    with open(os.path.join(out, "cases.txt"), "w") as f:
        f.writelines(listing)


if __name__ == "__main__":
    main()
