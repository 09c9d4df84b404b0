// The buttons: the common button, the push button that calls back, the
// rounded button and the text button whose colour fades with the focus.
#include "qvgui/element_draw.h"
#include "qvgui/element_proc.h"
#include "qvgui/input_state.h"
#include "utf8/require.h"

#include <allegro5/allegro_primitives.h>

namespace {

// Picks one state of the element's theme by index.
const QVGUI_THEME_STATE &theme_state(const QVGUI_ELEMENT *d, int state)
{
    return qvgui_element_theme(d)->state[state];
}

const char *label_of(const QVGUI_ELEMENT *d)
{
    return d->dp ? static_cast<const char *>(d->dp) : "";
}

bool has(const QVGUI_ELEMENT *d, uint64_t flag)
{
    return (d->flags & flag) != 0;
}

void set_flag(QVGUI_ELEMENT *d, uint64_t flag, bool on)
{
    if (on)
        d->flags |= flag;
    else
        d->flags &= ~flag;
}

// Returns the bit mask of pointer buttons currently held, as qvgui_get_pointer reports it.
int pointer_buttons(void)
{
    int buttons = 0;
    qvgui_get_pointer(nullptr, nullptr, &buttons);
    return buttons;
}

// The frame bitmap: normal, the focus one with the focus, the selected one
// while pressed (each when the theme has it).
NINE_PATCH_BITMAP *button_bitmap(const QVGUI_ELEMENT *d, bool pressed)
{
    NINE_PATCH_BITMAP *bitmap = theme_state(d, QVGUI_THEME_STATE_NORMAL).bitmap[0];
    if (has(d, QVGUI_D_GOTFOCUS) && theme_state(d, QVGUI_THEME_STATE_FOCUS).bitmap[0])
        bitmap = theme_state(d, QVGUI_THEME_STATE_FOCUS).bitmap[0];
    if (pressed && theme_state(d, QVGUI_THEME_STATE_SELECTED).bitmap[0])
        bitmap = theme_state(d, QVGUI_THEME_STATE_SELECTED).bitmap[0];
    return bitmap;
}

// Whether Return would activate this button: it has the focus and closes
// the dialog, or it is the default and no other such button has the focus.
bool return_activates(const QVGUI_ELEMENT *d)
{
    if (has(d, QVGUI_D_EXIT) && has(d, QVGUI_D_GOTFOCUS))
        return true;
    // Hidden or disabled default buttons never count.
    if (!has(d, QVGUI_D_DEFAULT) || has(d, QVGUI_D_HIDDEN | QVGUI_D_DISABLED))
        return false;
    // With no root, nothing is scanned, so an enabled and visible default button counts.
    for (const QVGUI_ELEMENT *e = d->root; e && e->proc; e++)
        if (e != d && (e->flags & QVGUI_D_EXIT) && (e->flags & QVGUI_D_GOTFOCUS))
            return false;
    return true;
}

void draw_button(const QVGUI_ELEMENT *d)
{
    const QVGUI_THEME_STATE &n = theme_state(d, QVGUI_THEME_STATE_NORMAL);
    const QVGUI_THEME_STATE &f = theme_state(d, QVGUI_THEME_STATE_FOCUS);
    const QVGUI_THEME_STATE &dis = theme_state(d, QVGUI_THEME_STATE_DISABLED);
    const bool disabled = has(d, QVGUI_D_DISABLED);
    ALLEGRO_COLOR label, tint;
    // Focus or mouse-over switches both label and tint to the focus state. The disabled state only
    // supplies the label colour when the button has neither focus nor mouse.
    if (has(d, QVGUI_D_GOTFOCUS) || has(d, QVGUI_D_GOTMOUSE)) {
        label = f.color[0];
        tint = disabled ? f.color[2] : f.color[1];
    } else {
        label = disabled ? dis.color[0] : n.color[0];
        tint = n.color[1];
    }
    const bool pressed = has(d, QVGUI_D_PRESSED);
    qvgui_draw_patch(button_bitmap(d, pressed), tint, d->x, d->y, d->w, d->h);
    // While pressed, the picture or label is drawn one pixel right and down.
    const int p = pressed ? 1 : 0;
    // A picture in dp3 replaces the text label and is tinted with the label colour.
    if (ALLEGRO_BITMAP *picture = static_cast<ALLEGRO_BITMAP *>(d->dp3)) {
        al_draw_tinted_bitmap(picture, label,
                              static_cast<float>(d->x + d->w / 2 - al_get_bitmap_width(picture) / 2 + p),
                              static_cast<float>(d->y + d->h / 2 - al_get_bitmap_height(picture) / 2 + p), 0);
    } else if (n.font[0]) {
        const int line = al_get_font_line_height(n.font[0]);
        al_draw_text(n.font[0], label, static_cast<float>(d->x + d->w / 2 + p),
                     static_cast<float>(d->y + d->h / 2 - line / 2 + p), ALLEGRO_ALIGN_CENTRE, label_of(d));
    }
    // The button Return activates has a frame of its label's colour.
    if (return_activates(d) && !disabled)
        al_draw_rectangle(static_cast<float>(d->x) + 1.0f, static_cast<float>(d->y) + 1.0f,
                          static_cast<float>(d->x + d->w) - 1.0f, static_cast<float>(d->y + d->h) - 1.0f, n.color[0],
                          2.0f);
}

int release_button(QVGUI_ELEMENT *d)
{
    // A redraw is requested only if the button was tracking the mouse.
    const int answer = has(d, QVGUI_D_TRACKMOUSE) ? QVGUI_D_REDRAWME : QVGUI_D_O_K;
    set_flag(d, QVGUI_D_PRESSED, false);
    int x, y;
    qvgui_get_pointer(&x, &y, nullptr);
    // The right and bottom edges count as outside.
    const bool inside = d->x <= x && x < d->x + d->w && d->y <= y && y < d->y + d->h;
    // A closing button released inside closes the dialog and ends unselected; released outside, it
    // keeps the redraw answer. A button without QVGUI_D_EXIT released inside toggles its
    // selection.
    if (has(d, QVGUI_D_EXIT)) {
        set_flag(d, QVGUI_D_SELECTED, inside);
        if (inside) {
            set_flag(d, QVGUI_D_SELECTED, false);
            return QVGUI_D_CLOSE;
        }
        return answer;
    }
    if (inside)
        d->flags ^= QVGUI_D_SELECTED;
    return answer;
}

void draw_rounded_button(const QVGUI_ELEMENT *d)
{
    const QVGUI_THEME_STATE &n = theme_state(d, QVGUI_THEME_STATE_NORMAL);
    const bool disabled = has(d, QVGUI_D_DISABLED);
    // Selected or mouse-tracking buttons look pressed, which swaps the ink and fill colours.
    const bool pressed_look = has(d, QVGUI_D_SELECTED) || has(d, QVGUI_D_TRACKMOUSE);
    ALLEGRO_COLOR ink, fill;
    if (pressed_look) {
        ink = n.color[1];
        fill = disabled ? n.color[2] : n.color[0];
    } else {
        ink = disabled ? n.color[2] : n.color[0];
        fill = n.color[1];
    }
    const float x = static_cast<float>(d->x), y = static_cast<float>(d->y);
    const float w = static_cast<float>(d->w), h = static_cast<float>(d->h);
    const int line = qvgui_line_height(n.font[0]);
    const float label_y = static_cast<float>(d->y + d->h / 2 - line / 2);
    const float label_x = static_cast<float>(d->x + d->w / 2);
    // With a theme bitmap, the patch is drawn untinted, and the vector outline and focus ring are
    // skipped.
    if (n.bitmap[0]) {
        qvgui_draw_patch(button_bitmap(d, pressed_look), al_map_rgba_f(1, 1, 1, 1), d->x, d->y, d->w, d->h);
        if (n.font[0])
            al_draw_text(n.font[0], ink, label_x, label_y, ALLEGRO_ALIGN_CENTRE, label_of(d));
        return;
    }
    al_draw_rounded_rectangle(x + 1.5f, y + 1.5f, x + w - 0.5f, y + h - 0.5f, 4, 4, ink, 2);
    al_draw_filled_rounded_rectangle(x + 0.5f, y + 0.5f, x + w - 1.5f, y + h - 1.5f, 4, 4, fill);
    al_draw_rounded_rectangle(x + 0.5f, y + 0.5f, x + w - 1.5f, y + h - 1.5f, 4, 4, ink, 1);
    if (n.font[0])
        al_draw_text(n.font[0], ink, label_x, label_y, ALLEGRO_ALIGN_CENTRE, label_of(d));
    // The thick focus ring is left off only for a closing button that looks pressed.
    if (has(d, QVGUI_D_GOTFOCUS) && (!pressed_look || !has(d, QVGUI_D_EXIT)))
        al_draw_rounded_rectangle(x + 1.5f, y + 1.5f, x + w - 2.5f, y + h - 2.5f, 4, 4, ink, 3);
}

int draw_text_button(QVGUI_ELEMENT *d)
{
    const QVGUI_THEME_STATE &n = theme_state(d, QVGUI_THEME_STATE_NORMAL);
    const ALLEGRO_COLOR resting = n.color[0];
    const ALLEGRO_COLOR focused = n.color[1];
    ALLEGRO_COLOR color;
    int answer = QVGUI_D_O_K;
    if (has(d, QVGUI_D_GOTFOCUS)) {
        // While d2 is nonzero, d1 acts as a fade counter. It rises by 2 per draw while focused,
        // from 0 up to 66, and falls by 2 while unfocused, down to -2. Each step answers
        // QVGUI_D_REDRAWME, which becomes the dirty flag, so the next idle pass redraws and the
        // fade continues.
        if (d->d2 != 0 && d->d1 <= 65) {
            d->d1 += 2;
            color = interpolate_colour(resting, focused, d->d1);
            answer = QVGUI_D_REDRAWME;
        } else {
            // With d2 zero, or with the counter at its end, the end colour is used at once.
            color = focused;
        }
    } else {
        if (d->d2 != 0 && d->d1 >= -1) {
            d->d1 -= 2;
            color = interpolate_colour(resting, focused, d->d1);
            answer = QVGUI_D_REDRAWME;
        } else {
            color = resting;
        }
    }
    if (n.font[0]) {
        int bx, by, bw, bh;
        al_get_text_dimensions(n.font[0], label_of(d), &bx, &by, &bw, &bh);
        // The label is centred horizontally by its measured width and drawn at the element's top.
        al_draw_text(n.font[0], color, static_cast<float>(d->x + (d->w - bw) / 2), static_cast<float>(d->y),
                     ALLEGRO_ALIGN_LEFT, label_of(d));
    }
    return answer;
}

} // namespace

int qvgui_button_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    switch (msg) {
    case QVGUI_MSG_DRAW:
        draw_button(d);
        return QVGUI_D_O_K;
    case QVGUI_MSG_KEY:
        // Keyboard activation closes the dialog for a closing button; any other button toggles its
        // selection.
        if (has(d, QVGUI_D_EXIT))
            return QVGUI_D_CLOSE;
        d->flags ^= QVGUI_D_SELECTED;
        return QVGUI_D_REDRAWME;
    case QVGUI_MSG_WANTFOCUS:
        // Taking the focus while a pointer button is held shows the button as pressed until
        // release or loss of focus.
        if (pointer_buttons() != 0)
            set_flag(d, QVGUI_D_PRESSED, true);
        return QVGUI_D_WANTFOCUS;
    case QVGUI_MSG_LOSTFOCUS:
        set_flag(d, QVGUI_D_PRESSED, false);
        return QVGUI_D_O_K;
    case QVGUI_MSG_MOUSEDOWN:
        // Only button 1 presses and releases the button.
        if (c != 1)
            return QVGUI_D_O_K;
        set_flag(d, QVGUI_D_PRESSED, true);
        return QVGUI_D_REDRAWME;
    case QVGUI_MSG_MOUSEUP:
        return c == 1 ? release_button(d) : QVGUI_D_O_K;
    default:
        return QVGUI_D_O_K;
    }
}

int qvgui_push_button_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    switch (msg) {
    case QVGUI_MSG_GOTMOUSE:
        // Dragged onto the button with the left button held.
        if (pointer_buttons() & 1)
            set_flag(d, QVGUI_D_PRESSED, true);
        return QVGUI_D_O_K;
    case QVGUI_MSG_LOSTMOUSE:
        set_flag(d, QVGUI_D_PRESSED, false);
        return QVGUI_D_O_K;
    case QVGUI_MSG_MOUSEUP:
    case QVGUI_MSG_KEY:
        // A release of button 1, or a key, calls the callback in dp2 with user_data. A closing
        // button then toggles its selection and closes the dialog; other buttons answer
        // QVGUI_D_O_K without asking for a redraw.
        if (msg == QVGUI_MSG_MOUSEUP && c != 1)
            return QVGUI_D_O_K;
        set_flag(d, QVGUI_D_PRESSED, false);
        if (d->dp2)
            reinterpret_cast<QVGUI_PUSH_BUTTON_CALLBACK>(d->dp2)(d, d->user_data);
        if (has(d, QVGUI_D_EXIT)) {
            d->flags ^= QVGUI_D_SELECTED;
            return QVGUI_D_CLOSE;
        }
        return QVGUI_D_O_K;
    default:
        // Drawing and every other message behave as they do in the common button.
        return qvgui_button_proc(msg, d, c);
    }
}

int qvgui_rounded_button_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    // Only drawing differs from the common button.
    if (msg == QVGUI_MSG_DRAW) {
        draw_rounded_button(d);
        return QVGUI_D_O_K;
    }
    return qvgui_button_proc(msg, d, c);
}

int qvgui_text_button_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    if (msg == QVGUI_MSG_START) {
        // Starting resets the fade counter, so each run of the dialog begins its fade from 0.
        d->d1 = 0;
        return qvgui_button_proc(msg, d, c);
    }
    if (msg == QVGUI_MSG_DRAW)
        return draw_text_button(d);
    return qvgui_button_proc(msg, d, c);
}
