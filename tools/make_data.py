#!/usr/bin/env python3
"""Generates the editor's interface images in data/:

  drawing_tool_0.pcx .. drawing_tool_8.pcx  tool strip, one per selected tool
  drawing_palette.pcx                       64 x 256 colour palette
  drawing_palette_gui.pcx                   frame of the palette column
  drawing_bg.pcx                            checkerboard tile

The screen is 408 x 424: the tool strip runs across the top (nine 32-pixel
cells), the 320-pixel canvas sits below it on the left and the palette column
fills the 88 pixels to its right. Run from anywhere; the files are written
next to this script's ../data folder, or into the folder given as the first
argument. Needs only the standard library.
"""

import colorsys
import os
import struct
import sys

SCREEN_WIDTH = 408
CELL = 32
TOOLS = 9
FRAME_WIDTH = SCREEN_WIDTH - 5 * 64  # 88: the palette column beside the canvas
FRAME_HEIGHT = 322                   # below the hover swatch (ends at 317)

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


class Image:
    """An RGB picture with the few drawing operations the icons need."""

    def __init__(self, width, height, color=(0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [[color] * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = color

    def fill_rect(self, x0, y0, x1, y1, color):
        """Fills columns x0..x1 and rows y0..y1, inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, color)

    def rect(self, x0, y0, x1, y1, color):
        for x in range(x0, x1 + 1):
            self.put(x, y0, color)
            self.put(x, y1, color)
        for y in range(y0, y1 + 1):
            self.put(x0, y, color)
            self.put(x1, y, color)

    def line(self, x0, y0, x1, y1, color, width=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            for ox in range(width):
                for oy in range(width):
                    self.put(x0 + ox, y0 + oy, color)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def ellipse(self, cx, cy, r, color, filled):
        """A circle of radius r around the pixel centre (cx + 0.5, cy + 0.5)."""
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if (filled and d <= r + 0.3) or (not filled and abs(d - r) <= 0.6):
                    self.put(x, y, color)

    def bevel(self, x0, y0, x1, y1, light, dark):
        for x in range(x0, x1 + 1):
            self.put(x, y0, light)
            self.put(x, y1, dark)
        for y in range(y0, y1 + 1):
            self.put(x0, y, light)
            self.put(x1, y, dark)


def rle(data):
    """PCX run-length encoding of one plane of a scan line."""
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 63 and data[i + run] == data[i]:
            run += 1
        if run > 1 or data[i] >= 0xC0:
            out.append(0xC0 | run)
        out.append(data[i])
        i += run
    return bytes(out)


def header(width, height, planes):
    # Lines carry no padding byte: Allegro's own PCX reader does not skip one.
    h = bytearray(128)
    h[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<hhhhhh", h, 4, 0, 0, width - 1, height - 1, 72, 72)
    h[65] = planes
    struct.pack_into("<hh", h, 66, width, 1)
    return bytes(h)


def save_pcx(image, name):
    """Writes 8-bit indexed when the picture has at most 256 colours, else
    24-bit. Index 0 is kept for black, which the editor's own PCX loader
    shows transparent, so pictures meant to be opaque never use it."""
    colors = sorted({c for row in image.pixels for c in row})
    path = os.path.join(DATA, name)
    with open(path, "wb") as f:
        if len(colors) <= 255:
            index = {c: i + 1 for i, c in enumerate(colors)}
            f.write(header(image.width, image.height, 1))
            for row in image.pixels:
                f.write(rle(bytes(index[c] for c in row)))
            palette = bytearray(768)
            for c, i in index.items():
                palette[i * 3:i * 3 + 3] = bytes(c)
            f.write(b"\x0c" + bytes(palette))
        else:
            f.write(header(image.width, image.height, 3))
            for row in image.pixels:
                for channel in range(3):
                    f.write(rle(bytes(c[channel] for c in row)))
    print("wrote", os.path.normpath(path))


# ---------------------------------------------------------------- tool strip

STRIP_BG = (36, 40, 48)
CELL_BG = (62, 68, 82)
CELL_LIGHT = (104, 112, 132)
CELL_DARK = (22, 24, 30)
SELECTED_BG = (58, 112, 170)
SELECTED_RIM = (255, 214, 64)
ICON = (240, 240, 240)
ICON_SHADE = (150, 156, 170)
ACCENT = (255, 170, 60)


def icon_pencil(img, x, y):
    img.line(x + 9, y + 22, x + 21, y + 10, ICON, 3)
    img.line(x + 21, y + 9, x + 23, y + 11, ACCENT, 2)   # eraser end
    img.line(x + 7, y + 24, x + 9, y + 22, ICON_SHADE, 1)  # tip
    img.put(x + 7, y + 25, ICON)


def icon_line(img, x, y):
    img.line(x + 7, y + 24, x + 24, y + 7, ICON, 2)
    img.fill_rect(x + 6, y + 23, x + 8, y + 25, ACCENT)
    img.fill_rect(x + 23, y + 6, x + 25, y + 8, ACCENT)


def icon_fill(img, x, y):
    # A bucket full of paint, a drop falling from its rim.
    img.ellipse(x + 13, y + 12, 7, ICON_SHADE, False)  # the handle
    for k in range(12):
        img.line(x + 6 + k // 3, y + 12 + k, x + 20 - k // 3, y + 12 + k, ICON)
    img.line(x + 7, y + 12, x + 19, y + 12, ACCENT)
    img.line(x + 7, y + 13, x + 19, y + 13, ACCENT)
    img.fill_rect(x + 6, y + 12, x + 20, y + 12, ACCENT)
    img.fill_rect(x + 23, y + 14, x + 24, y + 17, ACCENT)
    img.fill_rect(x + 22, y + 18, x + 25, y + 21, ACCENT)


def icon_rectangle(img, x, y):
    img.rect(x + 7, y + 9, x + 24, y + 22, ICON)
    img.rect(x + 8, y + 10, x + 23, y + 21, ICON)


def icon_filled_rectangle(img, x, y):
    img.fill_rect(x + 7, y + 9, x + 24, y + 22, ICON)
    img.fill_rect(x + 9, y + 11, x + 22, y + 20, ACCENT)


def icon_clear(img, x, y):
    # The whole face flooded with one colour, swept by three strokes.
    img.fill_rect(x + 6, y + 6, x + 25, y + 25, ACCENT)
    img.rect(x + 6, y + 6, x + 25, y + 25, ICON)
    for k in (0, 6, 12):
        img.line(x + 8 + k, y + 23, x + 14 + k, y + 8, ICON, 1)


def icon_circle(img, x, y):
    img.ellipse(x + 15, y + 15, 9, ICON, False)
    img.ellipse(x + 15, y + 15, 8, ICON, False)


def icon_filled_circle(img, x, y):
    img.ellipse(x + 15, y + 15, 9, ICON, True)
    img.ellipse(x + 15, y + 15, 6, ACCENT, True)


def icon_select(img, x, y):
    # A dashed marquee.
    for k in range(7, 25):
        c = ICON if (k // 2) % 2 == 0 else CELL_DARK
        img.put(x + k, y + 7, c)
        img.put(x + k, y + 24, c)
        img.put(x + 7, y + k, c)
        img.put(x + 24, y + k, c)
    img.line(x + 16, y + 16, x + 26, y + 26, ACCENT, 2)  # pointer dragging it


ICONS = [icon_pencil, icon_line, icon_fill, icon_rectangle, icon_filled_rectangle,
         icon_clear, icon_circle, icon_filled_circle, icon_select]


def tool_strip(selected):
    img = Image(SCREEN_WIDTH, CELL, STRIP_BG)
    for i, draw in enumerate(ICONS):
        x = i * CELL
        if i == selected:
            img.fill_rect(x + 1, 1, x + CELL - 2, CELL - 2, SELECTED_BG)
            img.rect(x, 0, x + CELL - 1, CELL - 1, SELECTED_RIM)
            img.rect(x + 1, 1, x + CELL - 2, CELL - 2, SELECTED_RIM)
        else:
            img.fill_rect(x + 1, 1, x + CELL - 2, CELL - 2, CELL_BG)
            img.bevel(x + 1, 1, x + CELL - 2, CELL - 2, CELL_LIGHT, CELL_DARK)
        draw(img, x, 0)
    # The rest of the strip: a quiet groove to the right edge.
    left = TOOLS * CELL + 6
    img.fill_rect(left, 14, SCREEN_WIDTH - 7, 17, CELL_DARK)
    img.line(left, 18, SCREEN_WIDTH - 7, 18, CELL_LIGHT)
    return img


# ------------------------------------------------------------------- palette

MAGENTA = (255, 0, 255)  # the palette entry that stands for transparent
SWATCH = 8


def clamp(v):
    return max(0, min(255, int(round(v))))


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, max(0.0, min(1.0, s)), max(0.0, min(1.0, v)))
    return (clamp(r * 255), clamp(g * 255), clamp(b * 255))


def ramp(hue, saturation=1.0, shift=0.04):
    """Eight shades from dark to light; darker shades lean towards blue and
    lighter ones towards yellow, as pixel-art ramps do."""
    shades = []
    for k in range(8):
        t = k / 7.0
        h = hue - shift * (1 - t) + shift * t * (0.5 if 0.1 < hue % 1.0 < 0.6 else -0.5)
        s = saturation * (0.95 - 0.55 * max(0.0, t - 0.5) * 2)
        v = 0.22 + 0.78 * t ** 0.8
        shades.append(hsv(h, s, v))
    return shades


def palette_colors():
    colors = [MAGENTA]
    colors += [(clamp(255 * k / 14),) * 3 for k in range(15)]          # greys
    colors += ramp(0.07, 0.55, 0.02)                                     # skin
    colors += ramp(0.06, 0.75, 0.03)                                     # browns
    colors += ramp(0.11, 0.70, 0.02)                                     # blond
    colors += ramp(0.02, 0.45, 0.01)                                     # rosy skin
    colors += [c for k in range(26) for c in ramp(k / 26.0)]             # hues
    assert len(colors) == 256, len(colors)
    return colors


def palette():
    img = Image(64, 256)
    for i, c in enumerate(palette_colors()):
        col, row = i % 8, i // 8
        img.fill_rect(col * SWATCH, row * SWATCH, col * SWATCH + SWATCH - 1,
                      row * SWATCH + SWATCH - 1, c)
    # Magenta must appear exactly once: any other magenta pixel would pick
    # transparent too.
    return img


# ------------------------------------------------------------ palette frame

PANEL = (56, 60, 72)
PANEL_LIGHT = (110, 116, 134)
PANEL_DARK = (24, 26, 32)
SLOT = (12, 12, 16)


def slot(img, x, y, w, h):
    """A recessed hole for a w x h area whose top left is (x, y)."""
    img.fill_rect(x, y, x + w - 1, y + h - 1, SLOT)
    img.bevel(x - 1, y - 1, x + w, y + h, PANEL_DARK, PANEL_LIGHT)


def palette_frame():
    img = Image(FRAME_WIDTH, FRAME_HEIGHT, PANEL)
    img.bevel(0, 0, FRAME_WIDTH - 1, FRAME_HEIGHT - 1, PANEL_LIGHT, PANEL_DARK)
    slot(img, 3, 3, 30, 26)     # left button colour
    slot(img, 37, 3, 30, 26)    # right button colour
    slot(img, 3, 32, 64, 256)   # the palette
    slot(img, 3, 291, 64, 26)   # colour under the pointer
    # Beside the palette: a ruler of notches every eight rows of swatches.
    for y in range(32, 289, 64):
        img.line(71, y, 84, y, PANEL_DARK)
        img.line(71, y + 1, 84, y + 1, PANEL_LIGHT)
    img.fill_rect(76, 34, 79, 286, PANEL_DARK)
    return img


# ------------------------------------------------------------- checkerboard

def checkerboard():
    # Squares of five screen pixels: one canvas pixel at the editor's zoom.
    img = Image(10, 10)
    light, dark = (204, 204, 204), (153, 153, 153)
    for y in range(10):
        for x in range(10):
            img.put(x, y, light if (x // 5 + y // 5) % 2 == 0 else dark)
    return img


def main():
    global DATA
    if len(sys.argv) > 1:
        DATA = sys.argv[1]
    os.makedirs(DATA, exist_ok=True)
    for i in range(TOOLS):
        save_pcx(tool_strip(i), "drawing_tool_%d.pcx" % i)
    save_pcx(palette(), "drawing_palette.pcx")
    save_pcx(palette_frame(), "drawing_palette_gui.pcx")
    save_pcx(checkerboard(), "drawing_bg.pcx")


if __name__ == "__main__":
    main()
