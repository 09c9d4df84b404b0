// Measuring, word-wrapping and drawing text with glyph-sheet fonts.
#pragma once

#include "qvf/font.h"

#define QVF_FONT_ALIGN_RIGHT 1
#define QVF_FONT_ALIGN_CENTER 2

#define QVF_TEXT_MAX_LINES 64
#define QVF_TEXT_MAX_LINE_LENGTH 255

struct QVF_TEXT_LINE_DATA {
    QVF_FONT *font;
    char line[QVF_TEXT_MAX_LINES][QVF_TEXT_MAX_LINE_LENGTH + 1];
    int lines;
    float tab;
};

float qvf_get_text_width(const QVF_FONT *font, const char *text);
float qvf_get_font_line_height(const QVF_FONT *font);

// Draws `text` tinted with `color` at depth `z`. A `width` above 0 wraps the
// text into lines of that width, continuation lines indented by `tab`
// (alignment then does not apply).
void qvf_draw_text(QVF_FONT *font, ALLEGRO_COLOR color, float x, float y, float z, float width,
                   float tab, int flags, const char *text);
void qvf_draw_textf(QVF_FONT *font, ALLEGRO_COLOR color, float x, float y, float z, float width,
                    float tab, int flags, const char *format, ...);

void qvf_create_text_line_data(QVF_TEXT_LINE_DATA *data, QVF_FONT *font, float width, float tab,
                               const char *text);
void qvf_draw_text_lines(const QVF_TEXT_LINE_DATA *data, ALLEGRO_COLOR color, float x, float y,
                         float z);
