// The radio button: one of a group (`d1`) of which at most one is selected.
// Selecting it tells the whole dialog with QVGUI_MSG_RADIO, and the others
// of its group let go; the rest is the common button's.
#include "qvgui/element_proc.h"

#include "qvgui/element_draw.h"
#include "utf8/require.h"

#include <allegro5/allegro_font.h>

namespace {

const uint64_t selected_flag = QVGUI_D_SELECTED;

void draw(QVGUI_ELEMENT *d)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    if (!theme)
        return;
    const QVGUI_THEME_STATE &normal = theme->state[QVGUI_THEME_STATE_NORMAL];
    ALLEGRO_FONT *font = normal.font[0];
    if (!font)
        return;
    int line = al_get_font_line_height(font);
    int top = d->y + (d->h - (line - al_get_font_descent(font))) / 2;
    if (d->dp) {
        ALLEGRO_COLOR colour = (d->flags & QVGUI_D_DISABLED) ? normal.color[2] : normal.color[0];
        al_draw_text(font, colour, d->x + line + al_get_text_width(font, " "), top, ALLEGRO_ALIGN_LEFT,
                     static_cast<const char *>(d->dp));
    }
    qvgui_draw_patch(normal.bitmap[0], normal.color[1], d->x, top, line, line);
    if (d->flags & QVGUI_D_SELECTED)
        qvgui_draw_patch(normal.bitmap[0], normal.color[0], d->x + 2, top + 2, line - 4, line - 4);
}

} // namespace

int qvgui_radio_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    switch (msg) {
    case QVGUI_MSG_DRAW:
        draw(d);
        return QVGUI_D_O_K;
    case QVGUI_MSG_CLICK:
    case QVGUI_MSG_KEY:
        if (d->flags & QVGUI_D_SELECTED)
            return QVGUI_D_O_K;
        break;
    case QVGUI_MSG_RADIO:
        if (c == d->d1 && (d->flags & QVGUI_D_SELECTED)) {
            d->flags &= ~selected_flag;
            d->flags |= QVGUI_D_DIRTY;
        }
        return qvgui_button_proc(msg, d, c);
    default:
        break;
    }

    bool was_selected = d->flags & QVGUI_D_SELECTED;
    int answer = qvgui_button_proc(msg, d, c);
    if (msg != QVGUI_MSG_KEY && msg != QVGUI_MSG_MOUSEUP)
        return answer;
    bool exits = d->flags & QVGUI_D_EXIT;
    // The button toggles on a release inside it; a selected radio button
    // stays selected, or its group would be left with none.
    if (was_selected && !exits)
        d->flags |= selected_flag;
    if ((d->flags & QVGUI_D_SELECTED) && !exits) {
        d->flags &= ~selected_flag;
        if (d->root)
            qvgui_dialog_message(d->root, QVGUI_MSG_RADIO, d->d1, nullptr);
        d->flags |= selected_flag;
        answer |= QVGUI_D_REDRAWME;
    }
    return answer;
}
