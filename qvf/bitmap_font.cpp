// Allegro bitmap fonts grabbed from a recoloured image: the magenta background
// becomes transparent, the yellow glyph boundaries stay for the grabbing, and
// every glyph pixel becomes a grey whose level and alpha equal its red value,
// so the font can be tinted.
#include "qvf/font.h"
#include "qvf/image_size.h"

ALLEGRO_FONT *qvf_load_bitmap_font(const char *filename)
{
    if (!filename)
        return nullptr;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP *image = qvf_load_bitmap_checked(filename);
    al_restore_state(&state);
    if (!image)
        return nullptr;

    if (!al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READWRITE)) {
        al_destroy_bitmap(image);
        return nullptr;
    }
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(image);
    const int w = al_get_bitmap_width(image);
    const int h = al_get_bitmap_height(image);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char r, g, b, a;
            al_unmap_rgba(al_get_pixel(image, x, y), &r, &g, &b, &a);
            if (r == 255 && g == 0 && b == 255)
                al_put_pixel(x, y, al_map_rgba(0, 0, 0, 0));
            else if (r == 255 && g == 255 && b == 0 && a != 0)
                continue;
            else if (a == 0)
                continue;
            else
                al_put_pixel(x, y, al_map_rgba(r, r, r, r));
        }
    }
    al_restore_state(&state);
    al_unlock_bitmap(image);

    const int ranges[] = {32, 126};
    ALLEGRO_FONT *font = al_grab_font_from_bitmap(image, 1, ranges);
    al_destroy_bitmap(image);
    return font;
}
