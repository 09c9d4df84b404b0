// Bitmap drawing at a depth through the current view's projection, and
// bilinear resampling of bitmaps.
#include "qvf/draw.h"

#include "qvf/qvf.h"
#include "qvf/view.h"

#include <math.h>
#include <stdio.h>

// Nothing is drawn at or behind the viewer.
static bool depth_visible(float z)
{
    // With a current view of width 400, z = -399 is drawn and z = -400 is not; without a current
    // view every draw function here draws nothing.
    return qvf_current_view && z + qvf_current_view->width > 0;
}

void qvf_draw_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float x, float y, float z, int flags)
{
    if (!bitmap)
        return;
    // The bitmap's own pixel size is its size at depth z before projection.
    qvf_draw_scaled_bitmap(bitmap, tint, x, y, z, al_get_bitmap_width(bitmap), al_get_bitmap_height(bitmap),
                           flags);
}

void qvf_draw_scaled_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float x, float y, float z,
                            float w, float h, int flags)
{
    if (!bitmap || !depth_visible(z))
        return;
    // Both corners are projected at the same depth, so the destination size is the projected width
    // and height rather than w and h.
    const float x1 = qvf_project_x(x, z), y1 = qvf_project_y(y, z);
    const float x2 = qvf_project_x(x + w, z), y2 = qvf_project_y(y + h, z);
    al_draw_tinted_scaled_bitmap(bitmap, tint, 0, 0, al_get_bitmap_width(bitmap), al_get_bitmap_height(bitmap),
                                 x1, y1, x2 - x1, y2 - y1, flags);
}

void qvf_draw_rotated_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float cx, float cy, float x,
                             float y, float z, float angle, int flags)
{
    if (!bitmap || !depth_visible(z))
        return;
    const float bw = al_get_bitmap_width(bitmap), bh = al_get_bitmap_height(bitmap);
    // The screen scale at depth z is the projected length of one bitmap width placed with its
    // pivot at (x, y), divided by that width; Allegro then scales and rotates about (cx, cy).
    const float scale_x = (qvf_project_x(x - cx + bw, z) - qvf_project_x(x - cx, z)) / bw;
    const float scale_y = (qvf_project_y(y - cy + bh, z) - qvf_project_y(y - cy, z)) / bh;
    al_draw_tinted_scaled_rotated_bitmap(bitmap, tint, cx, cy, qvf_project_x(x, z), qvf_project_y(y, z), scale_x,
                                         scale_y, angle, flags);
}

void qvf_draw_scaled_rotated_bitmap(ALLEGRO_BITMAP *bitmap, ALLEGRO_COLOR tint, float cx, float cy,
                                    float x, float y, float z, float angle, float scale_x,
                                    float scale_y, int flags)
{
    if (!bitmap || !depth_visible(z))
        return;
    const float bw = al_get_bitmap_width(bitmap), bh = al_get_bitmap_height(bitmap);
    // The requested scale is applied before projection, so the result is that scale times the
    // projection's: scale_x = 2 where the projection halves lengths gives sx = 1.
    const float sx = (qvf_project_x(bw * scale_x, z) - qvf_project_x(0, z)) / bw;
    const float sy = (qvf_project_y(bh * scale_y, z) - qvf_project_y(0, z)) / bh;
    al_draw_tinted_scaled_rotated_bitmap(bitmap, tint, cx, cy, qvf_project_x(x, z), qvf_project_y(y, z), sx, sy,
                                         angle, flags);
}

ALLEGRO_COLOR interpolate(ALLEGRO_COLOR a, ALLEGRO_COLOR b, float t)
{
    // Linear per channel: t = 0 gives a, t = 1 gives b, and t outside [0, 1] extrapolates without
    // clamping.
    ALLEGRO_COLOR c;
    c.r = a.r + t * (b.r - a.r);
    c.g = a.g + t * (b.g - a.g);
    c.b = a.b + t * (b.b - a.b);
    c.a = a.a + t * (b.a - a.a);
    return c;
}

ALLEGRO_BITMAP *qvf_resize_bitmap(ALLEGRO_BITMAP *bitmap, int width, int height)
{
    if (!bitmap)
        return nullptr;
    const int bw = al_get_bitmap_width(bitmap), bh = al_get_bitmap_height(bitmap);
    if (bw == width && bh == height)
        return al_clone_bitmap(bitmap);

    ALLEGRO_BITMAP *dest = width > 0 && height > 0 ? al_create_bitmap(width, height) : nullptr;
    if (!dest) {
        printf("failed to create return bitmap\n");
        return nullptr;
    }
    // Only the destination is locked; the source is read through al_get_pixel, and dest must be
    // the target for al_put_pixel.
    al_lock_bitmap(dest, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_WRITEONLY);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(dest);

    // A source one pixel wide or high reads its neighbour with weight 0;
    // clamping keeps that read inside the source.
    auto pixel = [&](int x, int y) {
        return al_get_pixel(bitmap, x < bw ? x : bw - 1, y < bh ? y : bh - 1);
    };
    for (int j = 0; j < height; j++) {
        // Output pixel j maps to j / height * (bh - 1) in the source, and i likewise across. For
        // example, bw = 3, width = 6, i = 5 gives 1.667, so x0 = 1 and tx = 0.667 mix source
        // pixels 1 and 2; the last output pixel never lands exactly on the last source pixel.
        const float fy = static_cast<float>(j) / height * (bh - 1);
        const int y0 = static_cast<int>(floorf(fy));
        const float ty = fy - y0;
        for (int i = 0; i < width; i++) {
            const float fx = static_cast<float>(i) / width * (bw - 1);
            const int x0 = static_cast<int>(floorf(fx));
            const float tx = fx - x0;
            ALLEGRO_COLOR top = interpolate(pixel(x0, y0), pixel(x0 + 1, y0), tx);
            ALLEGRO_COLOR bottom = interpolate(pixel(x0, y0 + 1), pixel(x0 + 1, y0 + 1), tx);
            al_put_pixel(i, j, interpolate(top, bottom, ty));
        }
    }
    al_unlock_bitmap(dest);
    al_restore_state(&state);
    return dest;
}

ALLEGRO_BITMAP *qvf_squeeze_bitmap(ALLEGRO_BITMAP *bitmap, int *width, int *height)
{
    int max_size = qvf_display ? al_get_display_option(qvf_display, ALLEGRO_MAX_BITMAP_SIZE) : 0;
    if (max_size <= 0)
        max_size = 1 << 30; // no display: memory bitmaps have no texture limit
    return qvf_squeeze_bitmap_to(bitmap, max_size, width, height);
}

ALLEGRO_BITMAP *qvf_squeeze_bitmap_to(ALLEGRO_BITMAP *bitmap, int max_size, int *width, int *height)
{
    if (!bitmap)
        return nullptr;
    printf("max size = %d\n", max_size);
    const int bw = al_get_bitmap_width(bitmap), bh = al_get_bitmap_height(bitmap);
    // Each side is capped on its own, so the aspect ratio can change: 3000 by 1000 with max_size
    // 2048 becomes 2048 by 1000.
    const int mw = bw < max_size ? bw : max_size;
    const int mh = bh < max_size ? bh : max_size;
    // The outputs get the original size, not the returned bitmap's; the result is a new bitmap or
    // null, never `bitmap` itself.
    if (width)
        *width = bw;
    if (height)
        *height = bh;
    if (bw > mw || bh > mh)
        return qvf_resize_bitmap(bitmap, mw, mh);
    printf("clone (%d, %d) (%d, %d)\n", bw, bh, mw, mh);
    return al_clone_bitmap(bitmap);
}
