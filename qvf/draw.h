// Projected bitmap drawing and bitmap resampling.
#pragma once

#include <allegro5/allegro.h>

// Each draw function projects through the current view at depth z and draws nothing for a null
// bitmap or a depth at or behind the viewer.
void qvf_draw_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float x, float y, float z, int flags);
void qvf_draw_scaled_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float x, float y, float z,
                            float w, float h, int flags);
void qvf_draw_rotated_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float cx, float cy, float x,
                             float y, float z, float angle, int flags);
void qvf_draw_scaled_rotated_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float cx, float cy,
                                    float x, float y, float z, float angle, float scale_x,
                                    float scale_y, int flags);

ALLEGRO_COLOR interpolate(ALLEGRO_COLOR a, ALLEGRO_COLOR b, float t);
// Bilinear resize into a new bitmap made with the current new-bitmap settings; null for a null
// source or a non-positive size.
ALLEGRO_BITMAP *qvf_resize_bitmap(ALLEGRO_BITMAP *bitmap, int width, int height);
// Caps each side at the display's largest texture size.
ALLEGRO_BITMAP *qvf_squeeze_bitmap(ALLEGRO_BITMAP *bitmap, int *width, int *height);
// The squeeze for a given largest texture size.
ALLEGRO_BITMAP *qvf_squeeze_bitmap_to(ALLEGRO_BITMAP *bitmap, int max_size, int *width, int *height);
