// The background box, the screen clear, the row/column layout frame, the
// movable window frame and the text label.
#include "qvgui/element_draw.h"
#include "qvgui/element_proc.h"
#include "utf8/require.h"

#include <algorithm>

namespace {

const QVGUI_THEME_STATE &normal_state(const QVGUI_ELEMENT *d)
{
    return qvgui_element_theme(d)->state[QVGUI_THEME_STATE_NORMAL];
}

// Alignment 1 centres, 2 right-aligns, and any other value left-aligns.
int text_flags(int alignment)
{
    if (alignment == 1)
        return ALLEGRO_ALIGN_CENTRE;
    if (alignment == 2)
        return ALLEGRO_ALIGN_RIGHT;
    return ALLEGRO_ALIGN_LEFT;
}

// Lays out the elements whose parent is this frame along its row or column.
void lay_out_frame(QVGUI_ELEMENT *d)
{
    // Children are found by a parent equal to this frame's id. With no root, the scan starts at
    // the frame itself and only sees the elements after it.
    QVGUI_ELEMENT *root = d->root ? d->root : d;
    // A d1 of 0 lays out a row using x and widths; any other value lays out a column. Between the
    // two, d2 and aux1 swap roles as main and cross alignment.
    const bool row = d->d1 == 0;
    const int main_align = row ? d->d2 : d->aux1;
    const int cross_align = row ? d->aux1 : d->d2;
    int n = 0;
    int total = 0;
    for (QVGUI_ELEMENT *e = root; e->proc; e++) {
        if (e != d && e->parent == d->id) {
            n++;
            total += row ? e->w : e->h;
        }
    }
    if (n == 0)
        return;
    const int avail = row ? d->w : d->h;
    // Clamping keeps the free space from going negative when the children are larger than the
    // frame.
    total = std::min(total, avail);
    const int free = avail - total;
    int gap, pos;
    // Take a 300-wide row holding two 50-wide children, so free is 200. Alignment 1 gives gap 66
    // and positions 66 and 182. Alignment 0 gives gap 100 and positions 0 and 150. Any other value
    // gives gap 100 and positions 100 and 250, ending flush at the right edge.
    if (main_align == 1) {
        gap = free / (n + 1);
        pos = gap;
    } else if (main_align == 0) {
        gap = free / n;
        pos = 0;
    } else {
        gap = free / n;
        pos = gap;
    }
    const int main_start = row ? d->x : d->y;
    const int cross_start = row ? d->y : d->x;
    const int cross_size = row ? d->h : d->w;
    for (QVGUI_ELEMENT *e = root; e->proc; e++) {
        if (e == d || e->parent != d->id)
            continue;
        int &main_pos = row ? e->x : e->y;
        int &cross_pos = row ? e->y : e->x;
        const int main_size = row ? e->w : e->h;
        const int child_cross = row ? e->h : e->w;
        main_pos = main_start + pos;
        pos += main_size + gap;
        // Cross alignment 0 is start, 1 is centre and 2 is end; other values leave the child's
        // cross position untouched.
        if (cross_align == 0)
            cross_pos = cross_start;
        else if (cross_align == 1)
            cross_pos = cross_start + (cross_size - child_cross) / 2;
        else if (cross_align == 2)
            cross_pos = cross_start + cross_size - child_cross;
    }
}

} // namespace

int qvgui_box_proc(int msg, QVGUI_ELEMENT *d, int)
{
    QVGUI_REQUIRE(d, "d");
    if (msg == QVGUI_MSG_DRAW)
        qvgui_draw_box_background(d);
    return QVGUI_D_O_K;
}

int qvgui_clear_proc(int msg, QVGUI_ELEMENT *d, int)
{
    QVGUI_REQUIRE(d, "d");
    if (msg != QVGUI_MSG_DRAW)
        return QVGUI_D_O_K;
    int w = 0, h = 0;
    if (ALLEGRO_DISPLAY *display = al_get_current_display()) {
        w = al_get_display_width(display);
        h = al_get_display_height(display);
    } else if (ALLEGRO_BITMAP *target = al_get_target_bitmap()) {
        w = al_get_bitmap_width(target);
        h = al_get_bitmap_height(target);
    }
    // Clipping is reset to the whole display, or to the target bitmap when there is no display,
    // before clearing with the normal state's second colour. With neither available, the clip is
    // empty.
    al_set_clipping_rectangle(0, 0, w, h);
    al_clear_to_color(normal_state(d).color[1]);
    return QVGUI_D_O_K;
}

int qvgui_frame_proc(int msg, QVGUI_ELEMENT *d, int)
{
    QVGUI_REQUIRE(d, "d");
    // Only frames with a nonzero id are laid out, because children name their frame by id.
    if (msg == QVGUI_MSG_START && d->id != 0)
        lay_out_frame(d);
    return QVGUI_D_O_K;
}

int qvgui_window_frame_proc(int msg, QVGUI_ELEMENT *d, int)
{
    QVGUI_REQUIRE(d, "d");
    const QVGUI_THEME_STATE &n = normal_state(d);
    const int line = qvgui_line_height(n.font[0]);
    switch (msg) {
    case QVGUI_MSG_START: {
        // The frame surrounds the elements after it, not itself: were its
        // own box counted, it would grow each time its dialog starts.
        if (!d[1].proc)
            return QVGUI_D_O_K;
        int min_x, min_y, max_x, max_y;
        // Suppose the elements span x 10 to 110 and y 50 to 150, with a line height of 16. The
        // frame becomes x 6, width 108, y 30, height 124: a margin of 4 on each side plus a title
        // line above.
        qvgui_get_dialog_bounding_box(d + 1, &min_x, &min_y, &max_x, &max_y);
        d->x = min_x - 4;
        d->w = max_x - min_x + 8;
        d->y = min_y - 4 - line;
        d->h = line + (max_y - min_y) + 8;
        return QVGUI_D_O_K;
    }
    case QVGUI_MSG_DRAW: {
        int title_x = d->x;
        // d1 aligns the title the same way text_flags does: 0 is the left edge, 1 the centre, 2
        // the right edge.
        if (d->d1 == 1)
            title_x += d->w / 2;
        else if (d->d1 == 2)
            title_x += d->w;
        qvgui_draw_box_background(d);
        if (n.font[0])
            al_draw_text(n.font[0], n.color[0], static_cast<float>(title_x), static_cast<float>(d->y),
                         text_flags(d->d1), d->dp ? static_cast<const char *>(d->dp) : "");
        return QVGUI_D_O_K;
    }
    case QVGUI_MSG_MOUSEDOWN:
        // Only a press in the title band starts a drag. d2 and aux1 hold the last pointer
        // position, so they are overwritten while dragging.
        if (d->mouse_y < d->y + line) {
            d->flags |= QVGUI_D_TRACKMOUSE;
            d->d2 = d->mouse_x;
            d->aux1 = d->mouse_y;
        }
        return QVGUI_D_O_K;
    case QVGUI_MSG_MOUSEUP:
        d->flags &= ~static_cast<uint64_t>(QVGUI_D_TRACKMOUSE);
        return QVGUI_D_O_K;
    case QVGUI_MSG_MOUSEMOVE: {
        if (!(d->flags & QVGUI_D_TRACKMOUSE))
            return QVGUI_D_O_K;
        const int dx = d->mouse_x - d->d2;
        const int dy = d->mouse_y - d->aux1;
        d->d2 = d->mouse_x;
        d->aux1 = d->mouse_y;
        // Every element from the root, the frame included, moves by the pointer's change since the
        // previous move.
        for (QVGUI_ELEMENT *e = d->root ? d->root : d; e->proc; e++) {
            e->x += dx;
            e->y += dy;
        }
        return QVGUI_D_REDRAW;
    }
    default:
        return QVGUI_D_O_K;
    }
}

int qvgui_text_proc(int msg, QVGUI_ELEMENT *d, int)
{
    QVGUI_REQUIRE(d, "d");
    if (msg != QVGUI_MSG_DRAW)
        return QVGUI_D_O_K;
    const QVGUI_THEME_STATE &n = normal_state(d);
    const ALLEGRO_FONT *font = n.font[0];
    QVGUI_REQUIRE(font, "font");
    const char *text = d->dp ? static_cast<const char *>(d->dp) : "";
    // Disabled labels use the normal state's third colour.
    ALLEGRO_COLOR color = (d->flags & QVGUI_D_DISABLED) ? n.color[2] : n.color[0];
    int x = d->x;
    if (d->d1 == 1)
        x = d->x + d->w / 2 - al_get_text_width(font, text) / 2;
    else if (d->d1 == 2)
        x = d->x + d->w - al_get_text_width(font, text);
    render_split_text(font, color, static_cast<float>(x), static_cast<float>(d->y), static_cast<float>(d->w), text);
    return QVGUI_D_O_K;
}
