// What the element procedures read of the keyboard and the mouse outside the
// messages they get: the pointer position, the buttons held and whether Ctrl
// is down, as of the event being handled. Allegro's own state is read when a
// player is created; from then on every input event a player takes from its
// queue updates it in order. (Allegro's state at the moment a queued event
// is handled may already be later than that event: a quick Ctrl+Left would
// lose its Ctrl.)
#pragma once

#include <allegro5/allegro.h>

// Takes Allegro's current keyboard and mouse state, for the drivers that are
// installed.
void qvgui_sync_input_state(void);

// Notes one input event (pointer motion, buttons, Ctrl keys). The players
// call it for every event they take.
void qvgui_note_input_event(const ALLEGRO_EVENT *event);

// Pointer position in display pixels and held buttons (bit 0 the left one).
void qvgui_get_pointer(int *x, int *y, int *buttons);

// True while a Ctrl key is held.
bool qvgui_ctrl_held(void);
