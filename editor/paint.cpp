// Drawing set-up shared by the canvas, the tools and the floating selection.
#include "editor/paint.h"

void app_begin_paint(ALLEGRO_STATE *state, ALLEGRO_BITMAP *bitmap)
{
    // The blender is saved with the target and transform because callers such as app_copy_picture
    // change it between begin and end, and app_end_paint puts all three back.
    al_store_state(state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER | ALLEGRO_STATE_TRANSFORM);
    al_set_target_bitmap(bitmap);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    // With an identity transform, drawing coordinates are the bitmap's own pixels, whatever
    // transform was in use before.
    al_use_transform(&identity);
}

void app_end_paint(const ALLEGRO_STATE *state)
{
    al_restore_state(state);
}

void app_blend_copy(void)
{
    // Result = source × 1 + target × 0, so the source pixel replaces the target, alpha included.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
}

void app_blend_over(void)
{
    // Result = source + target × (1 − source alpha), so colours are added without being scaled by
    // the source's alpha.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
}

void app_blend_normal(void)
{
    // Result = source × its alpha + target × (1 − source alpha).
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
}

void app_clear_picture(ALLEGRO_BITMAP *bitmap)
{
    if (!bitmap)
        return;
    ALLEGRO_STATE state;
    app_begin_paint(&state, bitmap);
    al_clear_to_color(app_transparent());
    app_end_paint(&state);
}

void app_put_pixel(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color)
{
    if (!bitmap || x < 0 || y < 0 || x >= al_get_bitmap_width(bitmap) || y >= al_get_bitmap_height(bitmap))
        return;
    ALLEGRO_STATE state;
    app_begin_paint(&state, bitmap);
    al_put_pixel(x, y, color);
    app_end_paint(&state);
}

void app_copy_picture(ALLEGRO_BITMAP *dest, ALLEGRO_BITMAP *source)
{
    if (!dest || !source)
        return;
    ALLEGRO_STATE state;
    app_begin_paint(&state, dest);
    app_blend_copy();
    // Clearing first means that parts of dest the source does not cover end up transparent rather
    // than keeping their old pixels.
    al_clear_to_color(app_transparent());
    al_draw_bitmap(source, 0, 0, 0);
    app_end_paint(&state);
}

ALLEGRO_COLOR app_transparent(void)
{
    return al_map_rgba(0, 0, 0, 0);
}
