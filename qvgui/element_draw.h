// Drawing helpers shared by the standard element procedures.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include "qvgui/dialog.h"
#include "qvgui/nine_patch.h"
#include "qvgui/theme.h"

// The element's theme, or the default theme when it has none.
QVGUI_THEME *qvgui_element_theme(const QVGUI_ELEMENT *d);

// Draws a nine-patch (if set) tinted, never smaller than its minimum size.
void qvgui_draw_patch(NINE_PATCH_BITMAP *bitmap, ALLEGRO_COLOR tint, int x, int y, int w, int h);

// Draws the element's background as the box does: bitmaps 0 and 1 of the
// normal state, each if set, tinted with its colour 1.
void qvgui_draw_box_background(const QVGUI_ELEMENT *d);

// Draws text left-aligned at (x, y). A text holding a tab is split at its
// first tab: the part after it is drawn right-aligned at x + width, the part
// before it left-aligned and clipped to leave 4 pixels before the right part.
// Texts are limited to 1023 bytes.
void render_split_text(const ALLEGRO_FONT *font, ALLEGRO_COLOR color, float x, float y, float width,
                       const char *text);

// A character as handed to Allegro's text functions: a Unicode scalar value
// stands for itself; anything else the text layer can read (a code point
// past U+10FFFF, a surrogate, a negative value) is drawn as '^', the way the
// layer reads a broken sequence. Allegro's own width functions do not come
// back from some such code points.
int qvgui_drawable_char(int c);

// The colour t / 64 of the way from a to b (t clamped to 0 .. 64).
ALLEGRO_COLOR interpolate_colour(ALLEGRO_COLOR a, ALLEGRO_COLOR b, int t);

// Line height of a font; 0 without one.
int qvgui_line_height(const ALLEGRO_FONT *font);
