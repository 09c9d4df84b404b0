// The list: items from a getter, one selected (`d1`), drawn from the first
// visible item (`d2`), with a scroll bar of its own at the right edge while
// the items do not fit. `aux1` is the scroll bar width, `aux2` the item last
// activated (double click or Enter), `aux3` the item drawn in the
// alternative colour.
#include "qvgui/element_proc.h"

#include "qvgui/element_draw.h"
#include "qvgui/scroll_bar.h"
#include "utf8/require.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <climits>

namespace {

const uint64_t track_flag = QVGUI_D_TRACKMOUSE;

// What every message needs: the item count, the line height and the scroll
// bar made up for this message.
struct ListLayout {
    int count;
    int line;
    bool has_bar;
    QVGUI_ELEMENT bar;
};

int clamp_to_int(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

QVGUI_LIST_GETTER getter_of(const QVGUI_ELEMENT *d) { return reinterpret_cast<QVGUI_LIST_GETTER>(d->dp); }

ALLEGRO_FONT *font_of(const QVGUI_ELEMENT *d)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    return theme ? theme->state[QVGUI_THEME_STATE_NORMAL].font[0] : nullptr;
}

ListLayout lay_out(QVGUI_ELEMENT *d)
{
    ListLayout layout;
    int count = 0;
    getter_of(d)(-1, &count, d->dp3);
    layout.count = std::max(count, 0);
    ALLEGRO_FONT *font = font_of(d);
    // Without a font the rows are one pixel high: nothing divides by zero.
    layout.line = font ? std::max(al_get_font_line_height(font), 1) : 1;
    long long range = (static_cast<long long>(layout.count) + 1) * layout.line - d->h;

    layout.has_bar = d->aux1 > 0 && range > 0;

    layout.bar = qvgui_made_up_scroll_bar(d, clamp_to_int(range),
                                          clamp_to_int(static_cast<long long>(d->d2) * layout.line));
    return layout;
}

bool over_bar(const QVGUI_ELEMENT *d, const ListLayout &layout)
{
    return layout.has_bar && d->mouse_x >= layout.bar.x;
}

int draw(QVGUI_ELEMENT *d, ListLayout &layout)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    if (!theme)
        return QVGUI_D_O_K;
    const QVGUI_THEME_STATE &normal = theme->state[QVGUI_THEME_STATE_NORMAL];
    const QVGUI_THEME_STATE &selected = theme->state[QVGUI_THEME_STATE_SELECTED];
    qvgui_draw_box_background(d);

    ALLEGRO_FONT *font = normal.font[0];
    int item_width = d->w - (layout.has_bar ? d->aux1 : 0);
    QVGUI_LIST_GETTER getter = getter_of(d);
    if (font) {
        int top = d->y;
        for (int i = std::max(d->d2, 0); i < layout.count && top < d->y + d->h; i++, top += layout.line) {
            al_set_clipping_rectangle(d->x, d->y, item_width, d->h);
            bool alternative = i == d->aux3;
            ALLEGRO_COLOR colour = alternative ? normal.color[3] : normal.color[0];
            if (i == d->d1 && (d->flags & QVGUI_D_GOTFOCUS)) {
                al_draw_filled_rectangle(d->x + 2.5f, top + 1.5f, d->x + d->w - 1.5f, top + layout.line + 1.5f,
                                         selected.color[0]);
                colour = alternative ? selected.color[3] : selected.color[1];
            }
            render_split_text(font, colour, d->x + 4, top + 2, item_width - 8, getter(i, nullptr, d->dp3));
        }
    }
    if (layout.has_bar)
        al_set_clipping_rectangle(d->x, d->y, d->w, d->h);
    qvgui_draw_patch(normal.bitmap[1], normal.color[1], d->x, d->y, d->w, d->h);
    if (layout.has_bar)
        return qvgui_scroll_proc(QVGUI_MSG_DRAW, &layout.bar, 0);
    return QVGUI_D_O_K;
}

int move_by_key(QVGUI_ELEMENT *d, const ListLayout &layout, int key)
{
    int n = layout.count;
    int page = d->h / layout.line;
    int first_before = d->d2;
    switch (key) {
    case ALLEGRO_KEY_DOWN:
        d->d1 = std::min(d->d1 + 1, n - 1);
        break;
    case ALLEGRO_KEY_UP:
        d->d1 = std::max(d->d1 - 1, 0);
        break;
    case ALLEGRO_KEY_PGDN:
        d->d1 = std::min(d->d1 + page, n - 1);
        d->d2 = std::min(d->d2 + page - 1, n - page - 1);
        break;
    case ALLEGRO_KEY_PGUP:
        d->d1 = std::max(d->d1 - page, 0);
        d->d2 = std::max(d->d2 - page, 0);
        break;
    case ALLEGRO_KEY_HOME:
        d->d1 = 0;
        d->d2 = 0;
        break;
    case ALLEGRO_KEY_END:
        d->d1 = n - 1;
        d->d2 = n - page - 1;
        break;
    case ALLEGRO_KEY_ENTER:
        d->aux2 = d->d1;
        break;
    default:
        return QVGUI_D_O_K;
    }
    // Keep the selection in view, by one step at most.
    if (d->d1 < d->d2)
        d->d2--;
    if (d->d1 >= page + first_before)
        d->d2++;
    return QVGUI_D_USED_CHAR | QVGUI_D_REDRAWME;
}

int press(QVGUI_ELEMENT *d, ListLayout &layout, int c, bool *to_bar)
{
    if (over_bar(d, layout)) {
        *to_bar = true;
        return qvgui_scroll_proc(QVGUI_MSG_MOUSEDOWN, &layout.bar, c) | QVGUI_D_WANTFOCUS;
    }
    int item = d->d2 + (d->mouse_y - d->y) / layout.line;
    item = std::max(std::min(item, layout.count - 1), 0);
    bool changed = item != d->d1;
    d->d1 = item;
    return QVGUI_D_WANTFOCUS | (changed ? QVGUI_D_REDRAWME : QVGUI_D_O_K);
}

} // namespace

int qvgui_list_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    QVGUI_REQUIRE(d->dp, "func");
    switch (msg) {
    case QVGUI_MSG_START:
        d->aux1 = 16;
        d->aux2 = -1;
        d->aux3 = -1;
        return QVGUI_D_O_K;
    case QVGUI_MSG_KEY:
    case QVGUI_MSG_WANTFOCUS:
    case QVGUI_MSG_LOSTFOCUS:
        return QVGUI_D_WANTFOCUS;
    default:
        break;
    }

    ListLayout layout = lay_out(d);
    bool to_bar = false;
    int answer = QVGUI_D_O_K;
    switch (msg) {
    case QVGUI_MSG_DRAW: {
        // Held drawing is flushed before the clipping changes: the list
        // draws unheld and holds again afterwards.
        bool held = al_is_bitmap_drawing_held();
        if (held)
            al_hold_bitmap_drawing(false);
        answer = draw(d, layout);
        if (held)
            al_hold_bitmap_drawing(true);
        to_bar = layout.has_bar;
        break;
    }
    case QVGUI_MSG_DCLICK:
        if (c == 1)
            d->aux2 = d->d1;
        break;
    case QVGUI_MSG_KEYDOWN:
    case QVGUI_MSG_KEYREPEAT:
        answer = move_by_key(d, layout, c);
        break;
    case QVGUI_MSG_MOUSEDOWN:
        answer = press(d, layout, c, &to_bar);
        break;
    case QVGUI_MSG_MOUSEUP:
        d->flags &= ~track_flag;
        layout.bar.flags &= ~track_flag;
        if (over_bar(d, layout)) {
            answer = qvgui_scroll_proc(msg, &layout.bar, c);
            to_bar = true;
        }
        break;
    case QVGUI_MSG_WHEEL:
    case QVGUI_MSG_HWHEEL:
        // The wheel scrolls by whole items, both ways.
        if (layout.has_bar) {
            int delta = clamp_to_int(static_cast<long long>(c) * layout.line);
            answer = qvgui_scroll_proc(msg, &layout.bar, delta);
            to_bar = true;
        }
        break;
    default:
        if (layout.has_bar) {
            answer = qvgui_scroll_proc(msg, &layout.bar, c);
            to_bar = true;
        }
        break;
    }

    // The first visible item follows the scroll bar; what the list moved
    // itself, the bar follows first.
    if (to_bar)
        d->flags = layout.bar.flags;
    else
        layout.bar.d2 = clamp_to_int(static_cast<long long>(d->d2) * layout.line);
    int first = layout.bar.d2 / layout.line;
    d->d2 = std::max(std::min(first, layout.count - 1), 0);
    return answer;
}
