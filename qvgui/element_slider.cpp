// The slider, which doubles as scroll bar: vertical when it is at least as
// tall as it is wide, horizontal otherwise. `d1` is the range (the largest
// value), `d2` the value; `dp2` is called with `dp3` and each new value.
#include "qvgui/element_proc.h"

#include "qvgui/element_draw.h"
#include "utf8/require.h"

#include <algorithm>

namespace {

bool is_vertical(const QVGUI_ELEMENT *d) { return d->h >= d->w; }

// The range the arithmetic works with. A range below 1 leaves the handle
// nowhere to go: it fills the track, sits at the start and every move gives
// the value 0, instead of dividing by the range.
int usable_range(const QVGUI_ELEMENT *d) { return d->d1 > 0 ? d->d1 : 0; }

// min(size * size / (range + size), size): the share of the track the
// visible part takes.
int proportional_length(int size, int range)
{
    if (size <= 0)
        return size;
    long long length = static_cast<long long>(size) * size / (static_cast<long long>(range) + size);
    return static_cast<int>(std::min<long long>(length, size));
}

NINE_PATCH_BITMAP *handle_bitmap(const QVGUI_ELEMENT *d)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    return theme ? theme->state[QVGUI_THEME_STATE_NORMAL].bitmap[3] : nullptr;
}

// Handle length along the slider, at least the handle bitmap's minimum.
int handle_length(const QVGUI_ELEMENT *d)
{
    bool vertical = is_vertical(d);
    int length = proportional_length(vertical ? d->h : d->w, usable_range(d));
    if (NINE_PATCH_BITMAP *bitmap = handle_bitmap(d))
        length = std::max(length, vertical ? get_nine_patch_bitmap_min_height(bitmap)
                                           : get_nine_patch_bitmap_min_width(bitmap));
    return length;
}

// Where a handle of the given length starts for the current value.
int handle_offset(const QVGUI_ELEMENT *d, int size, int length)
{
    if (d->d1 < 1)
        return 0;
    return static_cast<int>(static_cast<long long>(size - length) * d->d2 / d->d1);
}

void draw(QVGUI_ELEMENT *d)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    if (!theme)
        return;
    const QVGUI_THEME_STATE &normal = theme->state[QVGUI_THEME_STATE_NORMAL];
    const QVGUI_THEME_STATE &highlight = theme->state[QVGUI_THEME_STATE_HIGHLIGHT];
    qvgui_draw_patch(normal.bitmap[2], highlight.color[1], d->x, d->y, d->w, d->h);
    if ((d->flags & QVGUI_D_DISABLED) || !normal.bitmap[3])
        return;
    if (is_vertical(d)) {
        int length = handle_length(d);
        qvgui_draw_patch(normal.bitmap[3], highlight.color[0], d->x,
                                    d->y + handle_offset(d, d->h, length), d->w, length + 1);
    } else {
        // The horizontal handle is placed by its proportional length; the
        // bitmap's minimum only widens what is drawn.
        int length = proportional_length(d->w, usable_range(d));
        qvgui_draw_patch(normal.bitmap[3], highlight.color[0],
                                    d->x + handle_offset(d, d->w, length), d->y, length, d->h);
    }
}

// Stores a new value: redraw, and the callback's answer.
int change_value(QVGUI_ELEMENT *d, int value)
{
    if (value == d->d2)
        return QVGUI_D_O_K;
    d->d2 = value;
    int answer = QVGUI_D_REDRAWME;
    if (d->dp2)
        answer |= reinterpret_cast<QVGUI_SLIDER_CALLBACK>(d->dp2)(d->dp3, value);
    return answer;
}

int drag(QVGUI_ELEMENT *d)
{
    if (!(d->flags & QVGUI_D_TRACKMOUSE))
        return QVGUI_D_O_K;
    bool vertical = is_vertical(d);
    int length = handle_length(d);
    int track = (vertical ? d->h : d->w) - length;
    if (track <= 0) // the handle fills the slider: nothing to drag along
        return QVGUI_D_O_K;
    int p = vertical ? d->mouse_y - d->y : d->mouse_x - d->x;
    p = std::clamp(p - length / 2, 0, track);
    return change_value(d, static_cast<int>(static_cast<long long>(p) * usable_range(d) / track));
}

int wheel(QVGUI_ELEMENT *d, int delta)
{
    long long value = static_cast<long long>(d->d2) - delta;
    value = std::clamp<long long>(value, 0, usable_range(d));
    return change_value(d, static_cast<int>(value));
}

} // namespace

int qvgui_slider_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    switch (msg) {
    case QVGUI_MSG_DRAW:
        draw(d);
        return QVGUI_D_O_K;
    case QVGUI_MSG_KEY:
        return (d->flags & QVGUI_D_GOTFOCUS) ? QVGUI_D_O_K : QVGUI_D_WANTFOCUS;
    case QVGUI_MSG_WANTFOCUS:
        return QVGUI_D_WANTFOCUS;
    case QVGUI_MSG_LOSTFOCUS:
        return (d->flags & QVGUI_D_TRACKMOUSE) ? QVGUI_D_WANTFOCUS : QVGUI_D_O_K;
    case QVGUI_MSG_MOUSEDOWN:
        if (c == 1)
            d->flags |= QVGUI_D_TRACKMOUSE;
        return QVGUI_D_O_K;
    case QVGUI_MSG_MOUSEUP:
        if (c == 1)
            d->flags &= ~static_cast<uint64_t>(QVGUI_D_TRACKMOUSE);
        return QVGUI_D_O_K;
    case QVGUI_MSG_MOUSEMOVE:
        return drag(d);
    case QVGUI_MSG_WHEEL:
        return is_vertical(d) ? wheel(d, c) : QVGUI_D_O_K;
    case QVGUI_MSG_HWHEEL:
        return is_vertical(d) ? QVGUI_D_O_K : wheel(d, c);
    default:
        return QVGUI_D_O_K;
    }
}

int qvgui_scroll_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    return qvgui_slider_proc(msg, d, c);
}
