// The editor screen: the enlarged canvas, tool strip, palette column, face
// previews and magnifier, drawn on the 408 x 424 virtual screen; and the
// window title.
#pragma once

#include <allegro5/allegro.h>
#include <stddef.h>

struct APP_STATE;

// Tiles `bitmap` over the rectangle (x, y, width, height), clipped to it.
void render_grid(ALLEGRO_BITMAP *bitmap, int width, int height, float x, float y);

// The window title for the file name and the modification marker, e.g.
// "*bob.png - Pello Deluxe Avatar Editor". False, and nothing written,
// without an avatar.
bool app_format_window_title(const APP_STATE *app, char *buffer, size_t size);

// True when the next frame may differ from the last one drawn by app_render:
// the editor's state or the pointer moved on since, or a dialog wants to be
// drawn again. The pictures change only by the editor's doing, after an event
// or with a change of its state, which the framework's own redraw rule covers.
bool app_screen_changed(const APP_STATE *app);
// Asks the framework for a frame after this tick when app_screen_changed.
void app_request_frame_if_changed(const APP_STATE *app);
