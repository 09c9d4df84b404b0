// The text box: read-only, word-wrapped text scrolled by a scroll bar. The
// bar is either the next element of the dialog (with QVGUI_D_SCROLLBAR) or
// one the box makes up at its right edge while `aux1` (the bar width) is
// above 0. `aux2` is the content height, `aux3` the scroll offset.
#include "qvgui/element_proc.h"

#include "qvgui/element_draw.h"
#include "qvgui/scroll_bar.h"
#include "qvgui/wrapped_text.h"
#include "utf8/require.h"

namespace {

// Hands a message to the made-up bar and takes its state back.
int to_made_up_bar(QVGUI_ELEMENT *d, int msg, int c)
{
    QVGUI_ELEMENT bar = qvgui_made_up_scroll_bar(d, d->aux2 - d->h, d->aux3);
    int answer = qvgui_scroll_proc(msg, &bar, c);
    d->aux2 = d->h + bar.d1;
    d->aux3 = bar.d2;
    d->flags = bar.flags;
    return answer;
}

void set_up_separate_bar(QVGUI_ELEMENT *d, QVGUI_ELEMENT *bar)
{
    bar->proc = qvgui_scroll_proc;
    bar->x = d->x + d->w;
    bar->y = d->y;
    bar->w = 0;
    bar->h = d->h;
    bar->theme = d->theme;
    bar->flags = d->flags | QVGUI_D_HIDDEN;
    bar->d1 = d->d1 - d->h;
    bar->d2 = d->d2;
    bar->mouse_x = d->mouse_x;
    bar->mouse_y = d->mouse_y;
}

void draw_text(QVGUI_ELEMENT *d)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    if (!theme || !theme->state[QVGUI_THEME_STATE_NORMAL].font[0])
        return;
    const QVGUI_THEME_STATE &normal = theme->state[QVGUI_THEME_STATE_NORMAL];
    qvgui_draw_wrapped_text(normal.font[0], normal.color[0], d->x + 4, d->y - d->aux3, d->w - 4 - d->aux1,
                            static_cast<const char *>(d->dp));
}

} // namespace

int qvgui_textbox_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    QVGUI_ELEMENT *bar = qvgui_separate_scroll_bar(d);
    if (bar && msg != QVGUI_MSG_START)
        qvgui_follow_scroll_bar(d, bar);
    bool own_bar = !bar && d->aux1 > 0;
    switch (msg) {
    case QVGUI_MSG_START:
        d->aux1 = 0;
        if (bar)
            set_up_separate_bar(d, bar);
        return QVGUI_D_O_K;
    case QVGUI_MSG_DRAW:
        draw_text(d);
        // The bar is drawn while there is something to scroll: a content
        // taller than the box.
        return own_bar && d->aux2 - d->h >= 1 ? to_made_up_bar(d, msg, c) : QVGUI_D_O_K;
    case QVGUI_MSG_WHEEL:
    case QVGUI_MSG_HWHEEL:
        if (bar)
            return bar->proc(msg, bar, c);
        return own_bar ? to_made_up_bar(d, msg, c) : QVGUI_D_O_K;
    default:
        return own_bar ? to_made_up_bar(d, msg, c) : QVGUI_D_O_K;
    }
}
