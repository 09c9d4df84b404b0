// Drawing helpers the element procedures share.
#include "qvgui/element_draw.h"

#include <algorithm>

void qvgui_draw_theme_nine_patch(NINE_PATCH_BITMAP *bitmap, ALLEGRO_COLOR tint, int x, int y, int w, int h)
{
    if (!bitmap)
        return;
    w = std::max(w, get_nine_patch_bitmap_min_width(bitmap));
    h = std::max(h, get_nine_patch_bitmap_min_height(bitmap));
    draw_nine_patch_bitmap(bitmap, tint, x, y, w, h);
}

void qvgui_flush_held_drawing(void)
{
    if (al_is_bitmap_drawing_held()) {
        al_hold_bitmap_drawing(false);
        al_hold_bitmap_drawing(true);
    }
}
