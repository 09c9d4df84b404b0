// The pointer and Ctrl state the element procedures read.
#include "qvgui/input_state.h"

#include <atomic>

namespace {

// Allegro's state when the last player was created, brought up to date by
// the events players take. Players on several threads may note events at
// once.
std::atomic<int> noted_x{-1};
std::atomic<int> noted_y{-1};
std::atomic<int> noted_buttons{0};
std::atomic<int> noted_ctrl{0}; // bit 0 left Ctrl, bit 1 right Ctrl

int ctrl_bit(int keycode)
{
    if (keycode == ALLEGRO_KEY_LCTRL)
        return 1;
    if (keycode == ALLEGRO_KEY_RCTRL)
        return 2;
    return 0;
}

} // namespace

void qvgui_note_input_event(const ALLEGRO_EVENT *event)
{
    if (!event)
        return;
    switch (event->type) {
    case ALLEGRO_EVENT_MOUSE_AXES:
    case ALLEGRO_EVENT_MOUSE_WARPED:
        noted_x = event->mouse.x;
        noted_y = event->mouse.y;
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP: {
        noted_x = event->mouse.x;
        noted_y = event->mouse.y;
        unsigned button = event->mouse.button;
        if (button >= 1 && button <= 31) {
            int bit = 1 << (button - 1);
            if (event->type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN)
                noted_buttons |= bit;
            else
                noted_buttons &= ~bit;
        }
        break;
    }
    case ALLEGRO_EVENT_KEY_DOWN:
        noted_ctrl |= ctrl_bit(event->keyboard.keycode);
        break;
    case ALLEGRO_EVENT_KEY_UP:
        noted_ctrl &= ~ctrl_bit(event->keyboard.keycode);
        break;
    default:
        break;
    }
}

void qvgui_sync_input_state(void)
{
    if (al_is_mouse_installed()) {
        ALLEGRO_MOUSE_STATE state;
        al_get_mouse_state(&state);
        noted_x = state.x;
        noted_y = state.y;
        noted_buttons = state.buttons;
    }
    if (al_is_keyboard_installed()) {
        ALLEGRO_KEYBOARD_STATE state;
        al_get_keyboard_state(&state);
        noted_ctrl = (al_key_down(&state, ALLEGRO_KEY_LCTRL) ? 1 : 0) | (al_key_down(&state, ALLEGRO_KEY_RCTRL) ? 2 : 0);
    }
}

void qvgui_get_pointer(int *x, int *y, int *buttons)
{
    if (x)
        *x = noted_x;
    if (y)
        *y = noted_y;
    if (buttons)
        *buttons = noted_buttons;
}

bool qvgui_ctrl_held(void)
{
    return noted_ctrl != 0;
}
