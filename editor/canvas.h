// The painting core: the working canvas rebuilt every tick, the drawing
// strokes of the nine tools, the selection rectangle and the floating
// selection, and picking colours from the palette. Everything works on the
// APP_STATE and the framework's input state (pointer and buttons), so it runs
// as well on memory bitmaps without a window.
#pragma once

struct APP_STATE;

// Rebuilds the canvas from the face being edited, or from the face under a
// floating selection with the float drawn at its place.
void app_rebuild_canvas(APP_STATE *app);

// One tick of a stroke: the current tool's shape from the start pixel to the
// pointer, committed into the face once both buttons are up.
void app_draw_logic(APP_STATE *app);

// One tick of dragging the floating selection.
void app_float_logic(APP_STATE *app);

// The pointer is over the canvas in interface mode: a left press on the
// selection lifts it and starts a drag; a press elsewhere starts a stroke.
void app_canvas_press(APP_STATE *app);

// Interface mode: the colour under the pointer in the palette becomes the
// hover colour and, with a button held, that button's colour.
void app_pick_colors(APP_STATE *app);

// True while the key I or Alt is held: the canvas picks colours instead of
// drawing.
bool app_picking(const APP_STATE *app);

// The pointer is over the canvas while picking: the face pixel under it
// (transparent included, all four channels as they are) becomes the hover
// colour and, with a button pressed, that button's colour; no stroke starts.
// Beside a face smaller than the canvas there is nothing to pick.
void app_pick_from_face(APP_STATE *app);
