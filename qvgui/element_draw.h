// Drawing helpers the element procedures share.
#pragma once

#include <allegro5/allegro.h>

#include "qvgui/nine_patch.h"

// Draws a theme nine-patch at (x, y), never smaller than its minimum size:
// the width and height used are at least the bitmap's minimum width and
// height. A null bitmap draws nothing.
void qvgui_draw_theme_nine_patch(NINE_PATCH_BITMAP *bitmap, ALLEGRO_COLOR tint, int x, int y, int w, int h);

// While Allegro's held bitmap drawing is on, draws what it has collected so
// far, so that a clipping change that follows applies only to later drawing.
void qvgui_flush_held_drawing(void);
