// The scroll bars the text box, the multi-line box and the list scroll by.
#include "qvgui/scroll_bar.h"

#include "qvgui/element_proc.h"

QVGUI_ELEMENT *qvgui_separate_scroll_bar(QVGUI_ELEMENT *d)
{
    // Only an element flagged QVGUI_D_SCROLLBAR has a separate bar, and only when the very next
    // element runs the scroll proc.
    if (!(d->flags & QVGUI_D_SCROLLBAR))
        return nullptr;
    QVGUI_ELEMENT *next = d + 1;
    return next->proc == qvgui_scroll_proc ? next : nullptr;
}

void qvgui_follow_scroll_bar(QVGUI_ELEMENT *d, const QVGUI_ELEMENT *bar)
{
    // The content height is the box height plus the bar's range: h 100 with d1 300 gives aux2 400.
    d->aux2 = d->h + bar->d1;
    d->aux3 = bar->d2;
    if (bar->flags & QVGUI_D_DIRTY)
        d->flags |= QVGUI_D_DIRTY;
}

QVGUI_ELEMENT qvgui_made_up_scroll_bar(const QVGUI_ELEMENT *d, int range, int offset)
{
    // Zeroed first, so every field not set below is zero or null.
    QVGUI_ELEMENT bar = {};
    bar.proc = qvgui_scroll_proc;
    bar.x = d->x + d->w - d->aux1;
    bar.y = d->y;
    bar.w = d->aux1;
    bar.h = d->h;
    bar.theme = d->theme;
    bar.flags = d->flags;
    bar.d1 = range;
    bar.d2 = offset;
    bar.mouse_x = d->mouse_x;
    bar.mouse_y = d->mouse_y;
    bar.display = d->display;
    bar.root = d->root;
    return bar;
}
