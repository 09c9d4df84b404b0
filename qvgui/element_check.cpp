// The check box: a square box and a label beside it. Everything but drawing
// is the common button's, so activation and a left-button release inside
// toggle the checked state (QVGUI_D_SELECTED).
#include "qvgui/element_proc.h"

#include "qvgui/element_draw.h"
#include "utf8/require.h"

#include <allegro5/allegro_font.h>

#include <algorithm>

namespace {

// Bitmap, tint and label colour are each chosen from the element's flags in a fixed order of
// precedence, and the box's side comes from its height, the bitmap's minimum and its width.
void draw(QVGUI_ELEMENT *d)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    if (!theme)
        return;
    const QVGUI_THEME_STATE *state = theme->state;
    const QVGUI_THEME_STATE &normal = state[QVGUI_THEME_STATE_NORMAL];
    const QVGUI_THEME_STATE &focus = state[QVGUI_THEME_STATE_FOCUS];
    const QVGUI_THEME_STATE &selected = state[QVGUI_THEME_STATE_SELECTED];
    const QVGUI_THEME_STATE &disabled = state[QVGUI_THEME_STATE_DISABLED];
    const QVGUI_THEME_STATE &highlight = state[QVGUI_THEME_STATE_HIGHLIGHT];

    NINE_PATCH_BITMAP *box = normal.bitmap[0];
    if ((d->flags & QVGUI_D_GOTFOCUS) && focus.bitmap[0])
        box = focus.bitmap[0];
    // Pressed wins over focused because its test comes last; a state without bitmap 0 leaves the
    // earlier choice in place.
    if ((d->flags & QVGUI_D_PRESSED) && selected.bitmap[0])
        box = selected.bitmap[0];

    bool is_disabled = d->flags & QVGUI_D_DISABLED;
    bool is_selected = d->flags & QVGUI_D_SELECTED;
    ALLEGRO_COLOR tint, label;
    // Under the pointer the tint shows checked or not, and a disabled label takes the focus
    // state's colour 2; otherwise the tint tries checked, then disabled, then normal.
    if (d->flags & QVGUI_D_GOTMOUSE) {
        tint = is_selected ? highlight.color[1] : focus.color[1];
        label = is_disabled ? focus.color[2] : focus.color[0];
    } else {
        label = normal.color[0];
        if (is_selected)
            tint = selected.color[1];
        else if (is_disabled)
            tint = disabled.color[1];
        else
            tint = normal.color[1];
    }

    // The box is square: the height raised to the bitmap's minimum height, then capped at the
    // width. With h 12 and minimum 16, w 100 gives 16 and w 10 gives 10.
    int side = std::min(std::max(d->h, box ? get_nine_patch_bitmap_min_height(box) : 0), d->w);
    qvgui_draw_patch(box, tint, d->x, d->y, side, side);
    if (normal.font[0] && d->dp)
        al_draw_text(normal.font[0], label, d->x + side + 8, d->y, ALLEGRO_ALIGN_LEFT,
                     static_cast<const char *>(d->dp));
}

} // namespace

int qvgui_check_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    if (msg == QVGUI_MSG_DRAW) {
        draw(d);
        return QVGUI_D_O_K;
    }
    // Clicks, keys and toggling of QVGUI_D_SELECTED all come from the common button.
    return qvgui_button_proc(msg, d, c);
}
