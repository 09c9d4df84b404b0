// Drawing set-up shared by the canvas, the tools and the floating selection.
#include "editor/raster/paint.h"

#include <string.h>

#include <algorithm>

void app_begin_paint(ALLEGRO_STATE *state, ALLEGRO_BITMAP *bitmap)
{
    // The target, blender and transform are saved, and the identity transform makes coordinates
    // the bitmap's own pixels; each call must be paired with app_end_paint, and the blender is
    // left for the caller to set.
    al_store_state(state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER | ALLEGRO_STATE_TRANSFORM);
    al_set_target_bitmap(bitmap);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
}

void app_end_paint(const ALLEGRO_STATE *state)
{
    al_restore_state(state);
}

void app_blend_copy(void)
{
    // Source values, alpha included, replace the destination's instead of being blended with them.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
}

void app_blend_normal(void)
{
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
    // Each call locks nothing but sets up and restores the whole drawing state, so it suits single
    // pixels rather than loops.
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
    // With copy blending the source's pixels land unchanged; the clear before it makes everything
    // outside a smaller source transparent instead of keeping old pixels.
    app_blend_copy();
    al_clear_to_color(app_transparent());
    al_draw_bitmap(source, 0, 0, 0);
    app_end_paint(&state);
}

ALLEGRO_COLOR app_transparent(void)
{
    return al_map_rgba(0, 0, 0, 0);
}

namespace {

// One pixel of `s` (red, green, blue, alpha bytes) laid over `d`.
void over_pixel(const unsigned char *s, unsigned char *d)
{
    const unsigned sa = s[3], da = d[3];
    // A fully transparent source pixel leaves the destination as it was; an opaque one, or one
    // over an empty pixel, replaces it outright.
    if (sa == 0)
        return;
    if (sa == 255 || da == 0) {
        memcpy(d, s, 4);
        return;
    }
    // In 255ths: the result's alpha is sa + da (1 - sa), and each colour
    // the two colours weighted by what each gives of that alpha.
    const unsigned under = da * (255 - sa);
    const unsigned alpha = sa * 255 + under; // the result's alpha times 255
    for (int i = 0; i < 3; i++)
        d[i] = static_cast<unsigned char>((2 * (s[i] * sa * 255 + d[i] * under) + alpha) / (2 * alpha));
    d[3] = static_cast<unsigned char>((2 * alpha + 255) / 510);
}

}  // namespace

void app_draw_over(ALLEGRO_BITMAP *dest, ALLEGRO_BITMAP *source, int x, int y)
{
    // A bitmap drawn over itself is refused, since it would have to be locked twice at once.
    if (!dest || !source || dest == source)
        return;
    // The source placed at (x, y) is clipped to the destination: a 10-wide source at x = -3 over a
    // 100-wide destination gives left 0, right 7, and reading starts at source column 3.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + al_get_bitmap_width(source), al_get_bitmap_width(dest));
    const int bottom = std::min(y + al_get_bitmap_height(source), al_get_bitmap_height(dest));
    if (left >= right || top >= bottom)
        return;
    const int w = right - left, h = bottom - top;
    // Bytes in the order red, green, blue, alpha whatever the bitmaps hold.
    const int format = ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE;
    ALLEGRO_LOCKED_REGION *from = al_lock_bitmap_region(source, left - x, top - y, w, h, format, ALLEGRO_LOCK_READONLY);
    if (!from)
        return;
    ALLEGRO_LOCKED_REGION *to = al_lock_bitmap_region(dest, left, top, w, h, format, ALLEGRO_LOCK_READWRITE);
    if (to) {
        for (int row = 0; row < h; row++) {
            // Rows step by each region's own pitch, not by 4 * w.
            const unsigned char *s = static_cast<const unsigned char *>(from->data) + row * from->pitch;
            unsigned char *d = static_cast<unsigned char *>(to->data) + row * to->pitch;
            for (int col = 0; col < w; col++)
                over_pixel(s + 4 * col, d + 4 * col);
        }
        al_unlock_bitmap(dest);
    }
    // The source is unlocked even when the destination could not be locked.
    al_unlock_bitmap(source);
}
