#!/usr/bin/env python3
"""Generates the nine-patch images of the editor's dialog themes.

Each image is drawn from a small character picture of its content and gets a
one-pixel marker ring: opaque black in the top row and left column marks the
stretchable column and row, everything else in the ring is transparent (no
content padding is marked). Written as 8-bit RGBA PNGs with the standard
library only.

Usage: tools/gen_theme_images.py [output folder]   (default: data/)
"""
import os
import struct
import sys
import zlib

# Palette shared by the pictures below.
COLOURS = {
    '.': (0, 0, 0, 0),            # transparent (rounded corners)
    'K': (0x1B, 0x1B, 0x33, 255),  # outline
    # dialog panel
    'h': (0xFF, 0xFB, 0xF0, 255),  # highlight
    'f': (0xEC, 0xE6, 0xD4, 255),  # fill
    's': (0xB4, 0xAB, 0x94, 255),  # shadow
    # button, resting
    'H': (0xF4, 0xF7, 0xFF, 255),
    'F': (0xC6, 0xD2, 0xEA, 255),
    'S': (0x7F, 0x8E, 0xB4, 255),
    # button with the focus
    'Y': (0xFF, 0xFA, 0xDC, 255),
    'G': (0xF6, 0xDE, 0x8A, 255),
    'R': (0xC2, 0x9A, 0x3A, 255),
    # button held down
    'P': (0xA6, 0xB4, 0xD2, 255),
    'D': (0x5E, 0x6C, 0x92, 255),
    # text field
    'I': (0x50, 0x50, 0x6A, 255),  # inset edge
    'W': (0xFF, 0xFF, 0xFF, 255),  # paper
    'L': (0xD6, 0xD6, 0xE2, 255),  # lit edge
    # scroll bar groove
    'M': (0x6E, 0x76, 0x94, 255),  # rim
    'm': (0xA4, 0xAC, 0xC2, 255),  # floor
}

# name: (content picture, stretch column, stretch row) in content coordinates.
IMAGES = {
    'theme_box.png': ([
        '.KKKKKKK.',
        'KhhhhhhhK',
        'KhfffffsK',
        'KhfffffsK',
        'KhfffffsK',
        'KhfffffsK',
        'KhfffffsK',
        'KhssssssK',
        '.KKKKKKK.',
    ], 4, 4),
    'theme_button.png': ([
        '.KKKKKKK.',
        'KHHHHHHHK',
        'KHFFFFFSK',
        'KHFFFFFSK',
        'KHFFFFFSK',
        'KHFFFFFSK',
        'KHFFFFFSK',
        'KSSSSSSSK',
        '.KKKKKKK.',
    ], 4, 4),
    'theme_button_focus.png': ([
        '.KKKKKKK.',
        'KYYYYYYYK',
        'KYGGGGGRK',
        'KYGGGGGRK',
        'KYGGGGGRK',
        'KYGGGGGRK',
        'KYGGGGGRK',
        'KRRRRRRRK',
        '.KKKKKKK.',
    ], 4, 4),
    'theme_button_pressed.png': ([
        '.KKKKKKK.',
        'KDDDDDDDK',
        'KDPPPPPPK',
        'KDPPPPPPK',
        'KDPPPPPPK',
        'KDPPPPPPK',
        'KDPPPPPPK',
        'KDPPPPPHK',
        '.KKKKKKK.',
    ], 4, 4),
    'theme_field.png': ([
        'IIIII',
        'IWWWL',
        'IWWWL',
        'IWWWL',
        'LLLLL',
    ], 2, 2),
    'theme_scroll_track.png': ([
        '.MMM.',
        'MmmmM',
        'MmmmM',
        'MmmmM',
        '.MMM.',
    ], 2, 2),
    'theme_scroll_handle.png': ([
        '.KKKKK.',
        'KHHHHHK',
        'KHFFFSK',
        'KHFFFSK',
        'KHFFFSK',
        'KSSSSSK',
        '.KKKKK.',
    ], 3, 3),
}

BLACK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def nine_patch(picture, stretch_x, stretch_y):
    w = len(picture[0]) + 2
    h = len(picture) + 2
    rows = [[CLEAR] * w for _ in range(h)]
    rows[0][stretch_x + 1] = BLACK
    rows[stretch_y + 1][0] = BLACK
    for y, line in enumerate(picture):
        assert len(line) == w - 2, 'ragged picture'
        for x, ch in enumerate(line):
            rows[y + 1][x + 1] = COLOURS[ch]
    return rows


def png(rows):
    h = len(rows)
    w = len(rows[0])
    raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'data')
    for name, (picture, sx, sy) in IMAGES.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(png(nine_patch(picture, sx, sy)))
        print('wrote', name)


if __name__ == '__main__':
    main()
