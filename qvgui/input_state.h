// What the element procedures read of the keyboard and the mouse outside the
// messages they get: the pointer position, the buttons held and whether Ctrl
// is down. They come from Allegro's keyboard and mouse state when those
// drivers are installed; without a driver, from the input events the
// toolkit's players have taken from their queues.
#pragma once

#include <allegro5/allegro.h>

// Notes one input event (pointer motion, buttons, Ctrl keys). The players
// call it for every event they take.
void qvgui_note_input_event(const ALLEGRO_EVENT *event);

// Pointer position in display pixels and held buttons (bit 0 the left one).
void qvgui_get_pointer(int *x, int *y, int *buttons);

// True while a Ctrl key is held.
bool qvgui_ctrl_held(void);
