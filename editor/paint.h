// Drawing into the editor's own bitmaps (canvas, faces, the floating
// selection): each drawing targets the bitmap with an identity transform and
// puts the previous target, blender and transform back afterwards.
#pragma once

#include <allegro5/allegro.h>

// Targets `bitmap` with an identity transform, saving the state in `state`.
void app_begin_paint(ALLEGRO_STATE *state, ALLEGRO_BITMAP *bitmap);
// Puts the saved target, blender and transform back.
void app_end_paint(const ALLEGRO_STATE *state);

// Blending modes: copy replaces the target, alpha included; over lets a
// source pixel of alpha 1 replace the target and one of alpha 0 leave it;
// normal is the editor's straight-alpha blending.
void app_blend_copy(void);
void app_blend_over(void);
void app_blend_normal(void);

// Clears a bitmap to transparent.
void app_clear_picture(ALLEGRO_BITMAP *bitmap);

// Replaces one pixel of `bitmap`, alpha included, or
// nothing when (x, y) lies outside it. Allegro clips a pixel put into a
// sub-bitmap to the whole parent image only, which would reach the
// neighbouring face.
void app_put_pixel(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color);

// Makes `dest` a copy of `source` at (0, 0) over transparent.
void app_copy_picture(ALLEGRO_BITMAP *dest, ALLEGRO_BITMAP *source);

// The transparent colour (0, 0, 0, 0).
ALLEGRO_COLOR app_transparent(void);
