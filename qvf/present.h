// Showing a frame on the window: all of it with a flip, or, when only a
// small part changed since the last frame shown, just that part.
#pragma once

#include <allegro5/allegro.h>

// True when `display` can show a rectangle of its back buffer without the
// rest: an OpenGL display under X with GLX_MESA_copy_sub_buffer, which copies
// the rectangle onto the window and leaves the back buffer as it was.
bool qvf_can_show_region(ALLEGRO_DISPLAY *display);
// Asks that the frame being drawn be shown by copying only the rectangle
// (x, y, w, h) of the back buffer, in the window's pixels from its top left:
// the rest of the window already shows what this frame would. Only for a
// display that qvf_can_show_region; the request lasts until the frame is
// shown or qvf_forget_region is called.
void qvf_show_only_region(int x, int y, int w, int h);
void qvf_forget_region(void);
// Shows the frame drawn on `display`'s back buffer: the region asked for, or
// else the whole frame with al_flip_display. True when the whole frame was
// shown.
bool qvf_show_frame(ALLEGRO_DISPLAY *display);
