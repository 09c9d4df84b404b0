// Bitmap elements: `dp` drawn at the element's corner as it is, or stretched
// over the whole element.
#include "qvgui/element_proc.h"

#include "utf8/require.h"

int qvgui_bitmap_proc(int msg, QVGUI_ELEMENT *d, int)
{
    QVGUI_REQUIRE(d, "d");
    if (msg == QVGUI_MSG_DRAW && d->dp)
        al_draw_bitmap(static_cast<ALLEGRO_BITMAP *>(d->dp), d->x, d->y, 0);
    return QVGUI_D_O_K;
}

int qvgui_scaled_bitmap_proc(int msg, QVGUI_ELEMENT *d, int)
{
    QVGUI_REQUIRE(d, "d");
    if (msg == QVGUI_MSG_DRAW && d->dp) {
        ALLEGRO_BITMAP *bitmap = static_cast<ALLEGRO_BITMAP *>(d->dp);
        al_draw_scaled_bitmap(bitmap, 0, 0, al_get_bitmap_width(bitmap), al_get_bitmap_height(bitmap), d->x, d->y,
                              d->w, d->h, 0);
    }
    return QVGUI_D_O_K;
}
