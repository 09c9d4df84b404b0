// The editor screen's layout: the quantities that follow from the interface
// bitmaps, and where the pointer is on the enlarged canvas.
#pragma once

#include <allegro5/allegro.h>

struct APP_STATE;

#define APP_CANVAS_WIDTH 64
#define APP_CANVAS_HEIGHT 58
#define APP_ZOOM 5
#define APP_TOOL_CELL 32
#define APP_MAGNIFIER_X 343
#define APP_MAGNIFIER_Y 358
#define APP_MAGNIFIER_SIZE 64
#define APP_MAGNIFIER_ZOOM 16

// Height of the tool strip (T); 0 before the strip is loaded.
int app_tool_strip_height(const APP_STATE *app);
// Width of the palette column (P).
int app_palette_width(const APP_STATE *app);
// Width of one face slot in the preview row (S).
int app_face_slot_width(const APP_STATE *app);
// The bitmap of the face being edited, or null without an avatar.
ALLEGRO_BITMAP *app_face_bitmap(const APP_STATE *app);

// The face's pixels the canvas shows across and down: the face's size, at
// most the canvas's (64 x 58). The canvas's size without an avatar.
int app_view_width(const APP_STATE *app);
int app_view_height(const APP_STATE *app);
// Keeps the view (app->view_x, view_y) within the face: 0 for a face that
// fits the canvas, at most the face's size less the canvas's otherwise.
void app_clamp_view(APP_STATE *app);
// Moves the view by (dx, dy) face pixels, within the face.
void app_scroll_view(APP_STATE *app, int dx, int dy);

// The face pixel under the pointer, the view's position included; either may
// lie outside the face.
int app_pointer_canvas_x(const APP_STATE *app);
int app_pointer_canvas_y(const APP_STATE *app);
// True when the pointer is over the part of the enlarged canvas that shows
// the face (all of it unless the face is smaller than the canvas).
bool app_pointer_on_canvas(const APP_STATE *app);
