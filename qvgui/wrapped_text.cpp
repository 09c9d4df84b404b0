// Word-wrapped text layout and drawing.
#include "qvgui/wrapped_text.h"

#include "utf8/require.h"
#include "utf8/unicode.h"

namespace {

bool is_space(int c) { return c != '\n' && uisspace(c); }

int width_of(ALLEGRO_FONT *font, const char *from, const char *to)
{
    ALLEGRO_USTR_INFO info;
    return al_get_ustr_width(font, al_ref_buffer(&info, from, static_cast<size_t>(to - from)));
}

} // namespace

int qvgui_wrapped_text(ALLEGRO_FONT *font, ALLEGRO_COLOR colour, float left, float top, int limit, const char *text,
                       bool draw)
{
    QVGUI_REQUIRE(font, "font");
    int line = al_get_font_line_height(font);
    if (!text)
        return line;
    int clip_y = 0, clip_h = 0, clip_x, clip_w;
    if (draw)
        al_get_clipping_rectangle(&clip_x, &clip_y, &clip_w, &clip_h);

    int x = 0, y = 0;
    const char *p = text;
    while (*p) {
        const char *next = p;
        int c = ugetxc(&next);
        if (c == '\n') {
            x = 0;
            y += line;
            p = next;
            continue;
        }
        // A word: the spaces here, then the run of other characters.
        const char *word = p, *after_spaces = p, *end = p;
        while (*end) {
            next = end;
            c = ugetxc(&next);
            if (!is_space(c))
                break;
            end = next;
        }
        after_spaces = end;
        while (*end) {
            next = end;
            c = ugetxc(&next);
            if (c == '\n' || is_space(c))
                break;
            end = next;
        }
        int width = width_of(font, word, end);
        // A word too long for any line stays on the line it starts.
        if (x > 0 && x + width + 4 >= limit) {
            x = 0;
            y += line;
            word = after_spaces;
            width = width_of(font, word, end);
        }
        if (draw && top + y + line > clip_y && top + y < clip_y + clip_h) {
            ALLEGRO_USTR_INFO info;
            al_draw_ustr(font, colour, left + x, top + y, ALLEGRO_ALIGN_LEFT,
                         al_ref_buffer(&info, word, static_cast<size_t>(end - word)));
        }
        x += width;
        p = end;
    }
    return y + line;
}
