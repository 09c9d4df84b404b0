// Glyph-sheet fonts: every character of an 8-bit character set pre-rendered
// once into one sheet bitmap, optionally with a one-pixel black outline, so
// text is drawn glyph by glyph through the projected bitmap drawing. A font
// can be saved as a sheet image with a side file (".ini") and loaded again.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#define QVF_FONT_OUTLINE 1

struct QVF_FONT_GLYPH {
    ALLEGRO_BITMAP *bitmap;
    int x, y, width, height;
};

struct QVF_FONT {
    ALLEGRO_BITMAP *page;
    QVF_FONT_GLYPH glyph[256];
    float adjust;
    float scale;
};

// From a TrueType file (name ending in ".ttf", any case) at pixel size
// `size`, or from any other font image through qvf_load_bitmap_font.
QVF_FONT *qvf_generate_font(const char *filename, int size, int flags);
void qvf_destroy_font(QVF_FONT *font);

QVF_FONT *qvf_load_font(const char *filename);
bool qvf_save_font(QVF_FONT *font, const char *filename);

// An Allegro bitmap font for the characters 32 to 126, grabbed from an image
// whose magenta background becomes transparent and whose glyph pixels become
// grey levels of their red value.
ALLEGRO_FONT *qvf_load_bitmap_font(const char *filename);
