// Picking colours: from the palette column, and from the face while I or Alt
// is held.
#pragma once

struct APP_STATE;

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
