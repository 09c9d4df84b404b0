/*
 * Measures text with a QVF_FONT's per-byte glyph bitmaps, wraps it into a fixed QVF_TEXT_LINE_DATA
 * record and draws it. Each glyph advances by its bitmap width less the font's adjust, times its
 * scale, so neighbouring glyph bitmaps overlap by the adjust border. With a positive width,
 * qvf_draw_text builds a line record on the heap and passes it to qvf_draw_text_lines. That
 * function calls qvf_draw_text again with width 0 for each line.
 */
#include "qvf/text.h"

#include "qvf/draw.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Collects the wrapped lines, dropping what does not fit the record.
struct LineWriter {
    // Lines past QVF_TEXT_MAX_LINES are dropped, and each line is cut to QVF_TEXT_MAX_LINE_LENGTH
    // bytes plus a terminator, so the record's fixed arrays are never overrun.
    QVF_TEXT_LINE_DATA *data;
    bool full() const { return data->lines >= QVF_TEXT_MAX_LINES; }
    void emit(const char *text, size_t length)
    {
        if (full())
            return;
        if (length > QVF_TEXT_MAX_LINE_LENGTH)
            length = QVF_TEXT_MAX_LINE_LENGTH;
        memcpy(data->line[data->lines], text, length);
        data->line[data->lines][length] = 0;
        data->lines++;
    }
};

} // namespace

float qvf_get_text_width(const QVF_FONT *font, const char *text)
{
    float width = 0.0f;
    if (text) {
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
            ALLEGRO_BITMAP *b = font->glyph[*p].bitmap;
            float bw = b ? static_cast<float>(al_get_bitmap_width(b)) : 0.0f;
            // Example: a glyph 10 wide, with adjust 2 and scale 1.5, adds (10 - 2) * 1.5 = 12.
            width += (bw - font->adjust) * font->scale;
        }
    }
    // The 2 extra units are added once per string, so an empty or null text measures 2.
    return width + 2.0f;
}

float qvf_get_font_line_height(const QVF_FONT *font)
{
    // Height comes from the space glyph (code 32), less the adjust border at top and bottom.
    ALLEGRO_BITMAP *b = font->glyph[32].bitmap;
    float h = b ? static_cast<float>(al_get_bitmap_height(b)) : 0.0f;
    return (h - 2.0f * font->adjust) * font->scale;
}

void qvf_create_text_line_data(QVF_TEXT_LINE_DATA *data, QVF_FONT *font, float width, float tab,
                               const char *text)
{
    // Reset first, so an empty or null text gives zero lines, with line[0] empty.
    data->lines = 0;
    data->tab = tab;
    data->line[0][0] = 0;
    data->font = font;
    if (!text || !*text)
        return;

    LineWriter out{data};
    char buffer[QVF_TEXT_MAX_LINE_LENGTH + 1];
    size_t length = 0;
    // Signed, so -1 can mean the current line has no space yet.
    long last_space = -1;     // buffer position of the last space
    size_t last_space_at = 0; // its position in the text
    // The first line gets the full width; start_line gives later lines width minus tab, since they
    // are drawn indented by tab.
    float available = width;
    size_t i = 0;
    bool forced_cut = false;

    auto start_line = [&]() {
        length = 0;
        buffer[0] = 0;
        last_space = -1;
        available = width - tab;
    };

    while (text[i] && !out.full()) {
        forced_cut = false;
        const char c = text[i];
        buffer[length++] = c;
        buffer[length] = 0;
        // The newline stays at the end of the emitted line; drawing skips it.
        if (c == '\n') {
            out.emit(buffer, length);
            start_line();
            i++;
            continue;
        }
        if (c == ' ') {
            last_space = static_cast<long>(length - 1);
            last_space_at = i;
        }
        // The whole line is remeasured after each byte added.
        if (qvf_get_text_width(font, buffer) > available) {
            if (last_space >= 0) {
                // Cut before the last space; the words after it start the
                // next line.
                out.emit(buffer, static_cast<size_t>(last_space));
                // Rewinds to just after that space, so the cut words are measured again on the new
                // line. Example: if "ab cd" fits but "ab cde" does not, "ab" is emitted and
                // reading resumes at "cde".
                i = last_space_at + 1;
            } else if (length > 1) {
                // One word wider than the line: cut it before this character.
                out.emit(buffer, length - 1);
            } else {
                // A single character wider than the line stands alone.
                out.emit(buffer, length);
                i++;
            }
            start_line();
            continue;
        }
        i++;
        // Only reached when the line still fits.
        if (length == QVF_TEXT_MAX_LINE_LENGTH) {
            // The line record is full: carry on on the next line.
            out.emit(buffer, length);
            start_line();
            forced_cut = true;
        }
    }
    // The last partial line is emitted, unless a full 255-byte line was just emitted with nothing
    // after it, which would otherwise add an empty line.
    if (!out.full() && !(forced_cut && length == 0))
        out.emit(buffer, length);
}

void qvf_draw_text_lines(const QVF_TEXT_LINE_DATA *data, ALLEGRO_COLOR color, float x, float y,
                         float z)
{
    if (!data->font)
        return;
    const float line_height = qvf_get_font_line_height(data->font);
    for (int k = 0; k < data->lines; k++) {
        // Only the first line starts at x; later lines move right by tab, matching the narrower
        // width they were wrapped to.
        const float lx = k == 0 ? x : x + data->tab;
        qvf_draw_text(data->font, color, lx, y + static_cast<float>(k) * line_height, z, 0.0f,
                      0.0f, 0, data->line[k]);
    }
}

void qvf_draw_text(QVF_FONT *font, ALLEGRO_COLOR color, float x, float y, float z, float width,
                   float tab, int flags, const char *text)
{
    if (!font || !text || !*text)
        return;
    // Holding bitmap drawing batches the glyph draws. If the caller already holds it, releasing it
    // is left to the caller.
    const bool held = al_is_bitmap_drawing_held();
    if (!held)
        al_hold_bitmap_drawing(true);

    // The pen starts a left of x and glyphs are drawn a above y, offsetting the adjust border of
    // each glyph bitmap.
    const float a = font->adjust * font->scale;
    float pen = x - a;
    if (flags & QVF_FONT_ALIGN_CENTER)
        pen -= qvf_get_text_width(font, text) * 0.5f;
    else if (flags & QVF_FONT_ALIGN_RIGHT)
        pen -= qvf_get_text_width(font, text);

    // Wrapped text is drawn from x; the alignment shift in pen is not used.
    if (width > 0.0f) {
        // About 16 KB (64 lines of 256 bytes), so it is allocated rather than kept on the stack.
        // If allocation fails, nothing is drawn.
        QVF_TEXT_LINE_DATA *lines = static_cast<QVF_TEXT_LINE_DATA *>(al_malloc(sizeof(QVF_TEXT_LINE_DATA)));
        if (lines) {
            qvf_create_text_line_data(lines, font, width, tab, text);
            qvf_draw_text_lines(lines, color, x, y, z);
            al_free(lines);
        }
    } else {
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
            if (*p == '\n')
                continue;
            ALLEGRO_BITMAP *b = font->glyph[*p].bitmap;
            if (!b)
                continue;
            const float bw = static_cast<float>(al_get_bitmap_width(b));
            const float bh = static_cast<float>(al_get_bitmap_height(b));
            qvf_draw_scaled_bitmap(b, color, pen, y - a, z, bw * font->scale, bh * font->scale, 0);
            pen += (bw - font->adjust) * font->scale;
        }
    }
    if (!held)
        al_hold_bitmap_drawing(false);
}

void qvf_draw_textf(QVF_FONT *font, ALLEGRO_COLOR color, float x, float y, float z, float width,
                    float tab, int flags, const char *format, ...)
{
    // vsnprintf cuts output longer than 1023 bytes before drawing.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    qvf_draw_text(font, color, x, y, z, width, tab, flags, buffer);
}
