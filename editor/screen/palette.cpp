// Picking the two button colours from the palette, or from the face itself
// with I or Alt held. The palette's magenta stands for transparent, which
// erases.
#include "editor/app_state.h"
#include "editor/screen/palette.h"
#include "editor/screen/layout.h"
#include "editor/raster/paint.h"
#include "editor/start/config.h"
#include "qvf/qvf.h"

#include <string.h>

// Gives the held button (left first) `color`; the colours are remembered in
// the settings.
static void take_color(APP_STATE *app, ALLEGRO_COLOR color)
{
    ALLEGRO_COLOR *button = qvf_mouse_button[0] ? &app->left_color : qvf_mouse_button[1] ? &app->right_color : nullptr;
    if (!button || memcmp(button, &color, sizeof color) == 0)
        return;
    *button = color;
    ui_save_config(app);
}

void app_pick_colors(APP_STATE *app)
{
    if (!app->palette_bitmap)
        return;
    const int x0 = qvf_virtual_display_width - app_palette_width(app);
    const int t = app_tool_strip_height(app);
    if (!(x0 + 2 < qvf_mouse_x && qvf_mouse_x <= x0 + 66 && t + 31 < qvf_mouse_y && qvf_mouse_y <= t + 287))
        return;
    const int px = qvf_mouse_x - x0 - 3, py = qvf_mouse_y - t - 32;
    if (px >= al_get_bitmap_width(app->palette_bitmap) || py >= al_get_bitmap_height(app->palette_bitmap))
        return; // a palette image smaller than its place
    ALLEGRO_COLOR color = al_get_pixel(app->palette_bitmap, px, py);
    unsigned char r, g, b;
    al_unmap_rgb(color, &r, &g, &b);
    if (r == 255 && g == 0 && b == 255)
        color = app_transparent();
    app->hover_color = color;
    take_color(app, color);
}

bool app_picking(const APP_STATE *)
{
    return qvf_key[ALLEGRO_KEY_I] || qvf_key[ALLEGRO_KEY_ALT] || qvf_key[ALLEGRO_KEY_ALTGR];
}

void app_pick_from_face(APP_STATE *app)
{
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    const int x = app_pointer_canvas_x(app), y = app_pointer_canvas_y(app);
    if (!face || x < 0 || y < 0 || x >= al_get_bitmap_width(face) || y >= al_get_bitmap_height(face))
        return;
    const ALLEGRO_COLOR color = al_get_pixel(face, x, y);
    app->hover_color = color;
    take_color(app, color);
    if (qvf_mouse_button[0] || qvf_mouse_button[1])
        app->pick_press = true;
}
