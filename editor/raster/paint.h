// Drawing into the editor's own bitmaps (canvas, faces, the floating
// selection): each drawing targets the bitmap with an identity transform and
// puts the previous target, blender and transform back afterwards.
#pragma once

#include <allegro5/allegro.h>

// Targets `bitmap` with an identity transform, saving the state in `state`.
void app_begin_paint(ALLEGRO_STATE *state, ALLEGRO_BITMAP *bitmap);
// Puts the saved target, blender and transform back.
void app_end_paint(const ALLEGRO_STATE *state);

// Blending modes: copy replaces the target, alpha included; normal is the
// editor's straight-alpha blending.
void app_blend_copy(void);
void app_blend_normal(void);

// Lays `source` over `dest` with its top left corner at (x, y), clipped to
// `dest`, pixel by pixel with straight alpha: a source pixel of alpha 0 leaves
// the pixel under it, one that lands on a pixel of alpha 0 is put there with
// its four bytes as they are, an opaque one replaces, and any other is
// combined as a half-transparent colour laid over another is. Allegro's
// blenders cannot do that last (it needs a division by the alpha of the
// result). The two must be different bitmaps.
void app_draw_over(ALLEGRO_BITMAP *dest, ALLEGRO_BITMAP *source, int x, int y);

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
