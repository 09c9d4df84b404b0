// The single-line text entry and its digits-only variant.
//
// The entry shows a window of its text that always holds the cursor's
// character: measured backwards from the cursor against the room the
// characters are drawn in, so the character at the cursor is never cut off.
#include "qvgui/element_draw.h"
#include "qvgui/element_proc.h"
#include "qvgui/text_entry.h"
#include "utf8/require.h"
#include "utf8/unicode.h"

#include <allegro5/allegro_primitives.h>

#include <algorithm>

namespace {

// Characters are drawn from 4 pixels in, each while x + its width + 4 stays
// below w - 3: widths adding up to w - 8 fit.
const int TEXT_INSET = 4;
const int RIGHT_EDGE = 3;

struct Window {
    int length; // characters in the text
    int first;  // first character shown
    int last;   // last character shown (length stands for the caret's space)
};

const ALLEGRO_FONT *entry_font(const QVGUI_ELEMENT *d)
{
    return qvgui_element_theme(d)->state[QVGUI_THEME_STATE_NORMAL].font[0];
}

// One character as a string, for measuring and drawing it on its own.
struct OneChar {
    char bytes[8];
    explicit OneChar(int c) { bytes[usetc(bytes, qvgui_drawable_char(c))] = '\0'; }
};

int char_width(const ALLEGRO_FONT *font, int c)
{
    if (!font || c == 0)
        return 0;
    return al_get_text_width(font, OneChar(c).bytes);
}

int char_at(const char *text, int index, int length)
{
    return index < length ? ugetat(text, index) : ' ';
}

// Clamps the cursor and finds the visible window.
Window prepare(QVGUI_ELEMENT *d)
{
    const char *text = qvgui_entry_text(d);
    Window window;
    window.length = ustrlen(text);
    d->d2 = std::min(std::max(d->d2, 0), window.length);
    const ALLEGRO_FONT *font = entry_font(d);
    const int room = d->w - RIGHT_EDGE - TEXT_INSET - 1;
    int x = d->d2 == window.length ? char_width(font, ' ') : 0;
    int fitted = 0;
    bool scrolls = false;
    for (int p = d->d2; p >= 0; p--) {
        x += p < window.length ? char_width(font, ugetat(text, p)) : 0;
        if (x > room) {
            scrolls = true;
            break;
        }
        fitted++;
    }
    if (scrolls) {
        window.last = d->d2;
        window.first = std::min(d->d2 - fitted + 1, d->d2);
    } else {
        window.first = 0;
        window.last = window.length;
    }
    return window;
}

void draw_entry(QVGUI_ELEMENT *d, const Window &window)
{
    const QVGUI_THEME_STATE &n = qvgui_element_theme(d)->state[QVGUI_THEME_STATE_NORMAL];
    if (n.bitmap[0])
        draw_nine_patch_bitmap(n.bitmap[0], n.color[1], d->x, d->y, d->w, d->h);
    const ALLEGRO_FONT *font = n.font[0];
    if (font) {
        const char *text = qvgui_entry_text(d);
        const int text_height = std::min(al_get_font_line_height(font) + 3, d->h);
        const bool caret = (d->flags & QVGUI_D_GOTFOCUS) && d->ticks % 2 == 0;
        int x = 0;
        for (int p = window.first; p <= window.last; p++) {
            const int c = char_at(text, p, window.length);
            const OneChar one(c);
            const int width = al_get_text_width(font, one.bytes);
            if (x + width + TEXT_INSET >= d->w - RIGHT_EDGE)
                break;
            if (p == d->d2 && caret) {
                int bx, by, bw, bh;
                al_get_text_dimensions(font, one.bytes, &bx, &by, &bw, &bh);
                if (bw == 0)
                    al_get_text_dimensions(font, "x", &bx, &by, &bw, &bh);
                const float caret_x = static_cast<float>(d->x + x + bx) + 3.5f;
                al_draw_line(caret_x, static_cast<float>(d->y) + 0.5f, caret_x,
                             static_cast<float>(d->y + text_height) - 0.5f, n.color[0], 1);
            }
            al_draw_text(font, n.color[0], static_cast<float>(d->x + x + TEXT_INSET), static_cast<float>(d->y + 1),
                         ALLEGRO_ALIGN_LEFT, one.bytes);
            x += width;
        }
    }
    if (n.bitmap[1])
        qvgui_draw_patch(n.bitmap[1], n.color[1], d->x, d->y, d->w, d->h);
}

// Puts the cursor before the visible character under the pointer.
void place_cursor(QVGUI_ELEMENT *d, const Window &window)
{
    const char *text = qvgui_entry_text(d);
    const ALLEGRO_FONT *font = entry_font(d);
    int x = d->x + TEXT_INSET;
    int p = window.first;
    while (p < window.last) {
        x += char_width(font, char_at(text, p, window.length));
        if (x > d->mouse_x)
            break;
        p++;
    }
    d->d2 = std::min(std::max(p, 0), window.length);
}

} // namespace

int qvgui_edit_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    // The buffer's size: aux1, or the size every text entry takes.
    const int byte_limit = d->aux1 > 0 ? d->aux1 : d->dp_size;
    qvgui_entry_keep_in_buffer(d, byte_limit);
    const Window window = prepare(d);
    int answer;
    if (qvgui_entry_message(msg, d, c, byte_limit, false, &answer))
        return answer;
    switch (msg) {
    case QVGUI_MSG_START:
        d->d2 = window.length;
        return QVGUI_D_O_K;
    case QVGUI_MSG_DRAW:
        draw_entry(d, window);
        return QVGUI_D_O_K;
    case QVGUI_MSG_KEY:
    case QVGUI_MSG_LOSTFOCUS:
        return QVGUI_D_WANTFOCUS;
    case QVGUI_MSG_WANTFOCUS:
        d->d2 = std::min(std::max(d->d2, 0), window.length);
        return QVGUI_D_WANTFOCUS;
    case QVGUI_MSG_MOUSEDOWN:
        place_cursor(d, window);
        d->flags |= QVGUI_D_DIRTY;
        return QVGUI_D_WANTFOCUS;
    default:
        return QVGUI_D_O_K;
    }
}

int qvgui_edit_integer_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    if (msg == QVGUI_MSG_CHAR && (c < '0' || c > '9'))
        return QVGUI_D_O_K;
    if (msg == QVGUI_MSG_DRAW && (!d->dp || !*static_cast<const char *>(d->dp))) {
        static char zero[2] = "0";
        void *text = d->dp;
        d->dp = zero;
        int answer = qvgui_edit_proc(msg, d, c);
        d->dp = text;
        return answer;
    }
    return qvgui_edit_proc(msg, d, c);
}
