// The drawing strokes of the nine tools.
#pragma once

struct APP_STATE;

// One tick of a stroke: the current tool's shape from the start pixel to the
// pointer, committed into the face once both buttons are up.
void app_draw_logic(APP_STATE *app);
