// Word-wrapped layout of a text.
#include "qvgui/wrapped_text.h"

#include "utf8/unicode.h"

#include <vector>

namespace {

struct Place {
    int x, y;
};

int width_of(const ALLEGRO_FONT *font, const char *start, const char *end)
{
    if (end <= start)
        return 0;
    ALLEGRO_USTR_INFO info;
    const ALLEGRO_USTR *piece = al_ref_buffer(&info, start, static_cast<size_t>(end - start));
    return al_get_ustr_width(font, piece);
}

// Walks the layout; draws it when asked, and records where each character
// (and the end of the text) stands when asked.
int lay_out(const ALLEGRO_FONT *font, const ALLEGRO_COLOR *color, float left, float top, int wrap_limit,
            const char *text, std::vector<Place> *places)
{
    if (!font || !text)
        return 0;
    const int line = al_get_font_line_height(font);
    int x = 0, y = 0;
    const char *s = text;
    auto place = [&](int at_x) {
        if (places)
            places->push_back({at_x, y});
    };
    while (*s) {
        if (ugetc(s) == '\n') {
            place(x);
            s += uwidth(s);
            y += line;
            x = 0;
            continue;
        }
        const char *word = s;
        const char *p = s;
        while (*p && ugetc(p) != '\n' && uisspace(ugetc(p)))
            p += uwidth(p);
        const char *spaces_end = p;
        while (*p && !uisspace(ugetc(p)))
            p += uwidth(p);
        const char *drawn = word;
        if (x > 0 && x + width_of(font, word, p) + 4 >= wrap_limit) {
            // The spaces stay at the end of the line they ended.
            for (const char *q = word; q < spaces_end; q += uwidth(q))
                place(x + width_of(font, word, q));
            y += line;
            x = 0;
            drawn = spaces_end;
        }
        for (const char *q = drawn; q < p; q += uwidth(q))
            place(x + width_of(font, drawn, q));
        if (color && p > drawn) {
            ALLEGRO_USTR_INFO info;
            const ALLEGRO_USTR *piece = al_ref_buffer(&info, drawn, static_cast<size_t>(p - drawn));
            al_draw_ustr(font, *color, left + static_cast<float>(x), top + static_cast<float>(y), ALLEGRO_ALIGN_LEFT,
                         piece);
        }
        x += width_of(font, drawn, p);
        s = p;
    }
    place(x);
    return y + line;
}

} // namespace

int qvgui_draw_wrapped_text(const ALLEGRO_FONT *font, ALLEGRO_COLOR color, float left, float top, int wrap_limit,
                            const char *text)
{
    return lay_out(font, &color, left, top, wrap_limit, text, nullptr);
}

int qvgui_wrapped_text_height(const ALLEGRO_FONT *font, int wrap_limit, const char *text)
{
    return lay_out(font, nullptr, 0, 0, wrap_limit, text, nullptr);
}

bool qvgui_wrapped_text_caret(const ALLEGRO_FONT *font, int wrap_limit, const char *text, int index, int *x, int *y)
{
    std::vector<Place> places;
    lay_out(font, nullptr, 0, 0, wrap_limit, text, &places);
    if (index < 0 || index >= static_cast<int>(places.size()))
        return false;
    if (x)
        *x = places[static_cast<size_t>(index)].x;
    if (y)
        *y = places[static_cast<size_t>(index)].y;
    return true;
}
