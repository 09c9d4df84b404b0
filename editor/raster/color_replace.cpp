/*
 * Recolours the whole locked bitmap in one scan, matching each pixel against the start pixel's
 * colour with the flood fill's same_color byte comparison.
 */
#include "editor/raster/color_replace.h"

#include "editor/raster/flood_fill.h"

void color_replace(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color)
{
    if (!bitmap)
        return;
    const int width = al_get_bitmap_width(bitmap), height = al_get_bitmap_height(bitmap);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(bitmap);
    // On a failed lock the saved target is restored and the bitmap is left untouched.
    if (!al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READWRITE)) {
        al_restore_state(&state);
        return;
    }
    const ALLEGRO_COLOR src = al_get_pixel(bitmap, x, y);
    // Equal colours would make the full scan change nothing, so it is skipped.
    if (!same_color(src, color)) {
        for (int row = 0; row < height; row++)
            for (int column = 0; column < width; column++)
                if (same_color(al_get_pixel(bitmap, column, row), src))
                    al_put_pixel(column, row, color);
    }
    al_unlock_bitmap(bitmap);
    al_restore_state(&state);
}
