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

// How much of the screen differs from the last frame drawn by app_render.
// The pictures change only by the editor's doing, after an event or with a
// change of its state, which the framework's own redraw rule covers.
enum APP_REDRAW {
    APP_REDRAW_NONE,    // nothing: the pointer stayed on the same canvas pixel
    APP_REDRAW_POINTER, // the magnifier only: the pointer moved to another pixel
    APP_REDRAW_ALL,     // the editor's state changed, or a dialog wants drawing
};
APP_REDRAW app_redraw_needed(const APP_STATE *app);
// True when app_redraw_needed is not APP_REDRAW_NONE.
bool app_screen_changed(const APP_STATE *app);
// Asks the framework for a frame after this tick when app_screen_changed.
void app_request_frame_if_changed(const APP_STATE *app);
// Called at the start of every tick: notes whether the frames that follow are
// the framework's, after an event. Only frames that are not, and in which
// the magnifier alone changed, draw just the magnifier's square, over a kept
// copy of the still parts, instead of everything.
void app_note_tick(void);

// The editor's render procedure: draws the whole screen, then the open
// dialogs.
void app_render(void *data);
// Sets the window title from the file name and the modification marker.
void app_update_window_title(APP_STATE *app);
