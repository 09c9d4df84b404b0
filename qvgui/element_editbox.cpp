// The multi-line text box: word-wrapped text with a caret, scrolled by a
// scroll bar of its own at its right edge or by the scroll element after it.
// With `dp_size` set, typing keeps the text within that many bytes, as the
// single-line entry does.
#include "qvgui/element_draw.h"
#include "qvgui/element_proc.h"
#include "qvgui/scroll_bar.h"
#include "qvgui/text_entry.h"
#include "qvgui/wrapped_text.h"
#include "utf8/require.h"
#include "utf8/unicode.h"

#include <allegro5/allegro_primitives.h>

#include <algorithm>

namespace {

void prepare(QVGUI_ELEMENT *d, int msg)
{
    if (QVGUI_ELEMENT *bar = qvgui_separate_scroll_bar(d)) {
        if (msg != QVGUI_MSG_START)
            qvgui_follow_scroll_bar(d, bar);
    }
    const int length = ustrlen(qvgui_entry_text(d));
    d->d2 = std::min(std::max(d->d2, 0), length);
}

int draw_box(QVGUI_ELEMENT *d)
{
    const QVGUI_THEME_STATE &n = qvgui_element_theme(d)->state[QVGUI_THEME_STATE_NORMAL];
    qvgui_draw_box_background(d);
    const char *text = qvgui_entry_text(d);
    const float left = static_cast<float>(d->x + 4);
    const float top = static_cast<float>(d->y - d->aux3);
    const int wrap_limit = d->w - 4 - d->aux1;
    if (n.font[0]) {
        qvgui_draw_wrapped_text(n.font[0], n.color[0], left, top, wrap_limit, text);
        int cx, cy;
        if ((d->flags & QVGUI_D_GOTFOCUS) && d->ticks % 2 == 0 &&
            qvgui_wrapped_text_caret(n.font[0], wrap_limit, text, d->d2, &cx, &cy)) {
            const float x = left + static_cast<float>(cx) + 0.5f;
            const float y = top + static_cast<float>(cy);
            al_draw_line(x, y - 2, x, y + static_cast<float>(al_get_font_line_height(n.font[0])) + 2, n.color[0], 1);
        }
    }
    // The scroll bar needs a range: a text taller than the box.
    if (d->aux1 >= 1 && !qvgui_separate_scroll_bar(d) && d->aux2 - d->h >= 1) {
        QVGUI_ELEMENT bar = qvgui_made_up_scroll_bar(d, d->aux2 - d->h, d->aux3);
        return qvgui_slider_proc(QVGUI_MSG_DRAW, &bar, 0);
    }
    return QVGUI_D_O_K;
}

} // namespace

int qvgui_editbox_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    qvgui_entry_keep_in_buffer(d, d->dp_size);
    prepare(d, msg);
    const int length = ustrlen(qvgui_entry_text(d));
    int answer;
    if (qvgui_entry_message(msg, d, c, d->dp_size, true, &answer))
        return answer;
    switch (msg) {
    case QVGUI_MSG_START:
        d->d2 = length;
        return QVGUI_D_O_K;
    case QVGUI_MSG_DRAW:
        return draw_box(d);
    case QVGUI_MSG_MOUSEDOWN:
        d->flags |= QVGUI_D_DIRTY;
        d->d2 = length;
        return QVGUI_D_WANTFOCUS;
    case QVGUI_MSG_KEY:
    case QVGUI_MSG_WANTFOCUS:
    case QVGUI_MSG_LOSTFOCUS:
        d->d2 = length;
        return QVGUI_D_WANTFOCUS;
    default:
        return QVGUI_D_O_K;
    }
}
