// The input state: held keys, the typed-character buffer, the pointer in
// window and virtual coordinates, touches and joysticks.
#include "qvf/qvf.h"

#include <math.h>

// Indexed by Allegro keycode; true while the key is held.
bool qvf_key[ALLEGRO_KEY_MAX];
// Typed characters, filled by qvf_add_key up to QVF_KEY_BUFFER_SIZE; further keys are dropped.
int qvf_key_buffer[QVF_KEY_BUFFER_SIZE];
int qvf_key_buffer_keys = 0;
int qvf_mouse_x = 0, qvf_mouse_y = 0, qvf_mouse_z = 0;
int qvf_real_mouse_x = 0, qvf_real_mouse_y = 0;
int qvf_mouse_dx = 0, qvf_mouse_dy = 0, qvf_mouse_dz = 0;
bool qvf_mouse_button[QVF_MAX_MOUSE_BUTTONS];
bool qvf_mouse_hidden = false;
QVF_TOUCH qvf_touch[QVF_MAX_TOUCHES];
ALLEGRO_JOYSTICK_STATE qvf_joystick_state[QVF_MAX_JOYSTICKS];

void qvf_clear_keys(void)
{
    qvf_key_buffer_keys = 0;
}

bool qvf_add_key(int key)
{
    if (qvf_key_buffer_keys >= QVF_KEY_BUFFER_SIZE)
        return false;
    qvf_key_buffer[qvf_key_buffer_keys++] = key;
    return true;
}

int qvf_read_key(int flags)
{
    if (qvf_key_buffer_keys <= 0)
        return 0;
    // Taken from the end, so the character typed last comes out first.
    int key = qvf_key_buffer[--qvf_key_buffer_keys];
    if (flags & QVF_KEY_TO_LOWER) {
        if (key >= 'A' && key <= 'Z')
            key += 'a' - 'A';
    } else if (flags & QVF_KEY_TO_UPPER) {
        if (key >= 'a' && key <= 'z')
            key -= 'a' - 'A';
    }
    return key;
}

bool qvf_key_pressed(void)
{
    return qvf_key_buffer_keys > 0;
}

// The d fields hold the position at the previous call; the result is that position minus the
// current one, then the current one becomes the base: x from 100 to 130 gives -30.
void qvf_get_mouse_mickeys(int *dx, int *dy, int *dz)
{
    if (dx)
        *dx = qvf_mouse_dx - qvf_mouse_x;
    if (dy)
        *dy = qvf_mouse_dy - qvf_mouse_y;
    if (dz)
        *dz = qvf_mouse_dz - qvf_mouse_z;
    qvf_mouse_dx = qvf_mouse_x;
    qvf_mouse_dy = qvf_mouse_y;
    qvf_mouse_dz = qvf_mouse_z;
}

// The inverse of qvf_virtual_x: with scale 0.5 and offset 10, virtual 100 puts the pointer at
// window 210.
void qvf_set_mouse_xy(float x, float y)
{
    if (!qvf_display)
        return;
    int wx = static_cast<int>(x / qvf_mouse_scale_x) + qvf_display_offset_x;
    int wy = static_cast<int>(y / qvf_mouse_scale_y) + qvf_display_offset_y;
    al_set_mouse_xy(qvf_display, wx, wy);
}

void qvf_clear_touch_data(void)
{
    for (QVF_TOUCH &touch : qvf_touch) {
        touch.active = false;
        touch.released = false;
    }
}

int qvf_virtual_x(double x)
{
    // trunc rounds toward zero, so a position less than one virtual pixel left of the offset also
    // gives 0.
    return static_cast<int>(trunc((x - qvf_display_offset_x) * static_cast<double>(qvf_mouse_scale_x)));
}

int qvf_virtual_y(double y)
{
    return static_cast<int>(trunc((y - qvf_display_offset_y) * static_cast<double>(qvf_mouse_scale_y)));
}
