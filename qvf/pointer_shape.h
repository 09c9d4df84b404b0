// The shape of the system pointer over a window, set only when it changes.
#pragma once

#include <allegro5/allegro.h>

// Shows `shape` over `display`. Allegro loads the shape from the cursor
// theme's files on every call, so a program that states the shape on every
// tick would read the disk sixty times a second: the shape last set on the
// display is remembered and set again only when it differs. True when the
// shape was set now, false when it was already showing or the display is null.
bool qvf_set_pointer_shape(ALLEGRO_DISPLAY *display, ALLEGRO_SYSTEM_MOUSE_CURSOR shape);
// Forgets the remembered shape, so the next call sets it whatever it is (for
// a display that was made again, or a shape set behind the framework's back).
void qvf_forget_pointer_shape(void);
