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
// Height of face 0's bitmap (F); the editor's face height without one.
int app_face_height(const APP_STATE *app);

// The bitmap of the face being edited, or null without an avatar.
ALLEGRO_BITMAP *app_face_bitmap(const APP_STATE *app);

// The canvas pixel under the pointer; either may lie outside the canvas.
int app_pointer_canvas_x(const APP_STATE *app);
int app_pointer_canvas_y(const APP_STATE *app);
// True when the pointer is over the enlarged canvas.
bool app_pointer_on_canvas(const APP_STATE *app);
