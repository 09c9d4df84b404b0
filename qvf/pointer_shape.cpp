// The shape of the system pointer over a window, set only when it changes.
#include "qvf/pointer_shape.h"

namespace {
ALLEGRO_DISPLAY *shaped_display = nullptr;
ALLEGRO_SYSTEM_MOUSE_CURSOR shown_shape = ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE;
} // namespace

bool qvf_set_pointer_shape(ALLEGRO_DISPLAY *display, ALLEGRO_SYSTEM_MOUSE_CURSOR shape)
{
    if (!display || (display == shaped_display && shape == shown_shape))
        return false;
    if (!al_set_system_mouse_cursor(display, shape)) {
        qvf_forget_pointer_shape(); // try again next time
        return false;
    }
    shaped_display = display;
    shown_shape = shape;
    return true;
}

void qvf_forget_pointer_shape(void)
{
    shaped_display = nullptr;
    shown_shape = ALLEGRO_SYSTEM_MOUSE_CURSOR_NONE;
}
