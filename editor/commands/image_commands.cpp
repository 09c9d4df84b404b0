// The Image menu: whole-face operations (mirror, flip, quarter turns,
// one-pixel shifts with wrap-around) and Load Image.
#include "editor/app_state.h"
#include "editor/commands/image_commands.h"
#include "editor/screen/canvas.h"
#include "editor/start/config.h"
#include "editor/picture/avatar.h"
#include "editor/commands/file_dialog.h"
#include "editor/picture/image_files.h"
#include "editor/raster/paint.h"
#include "editor/picture/undo.h"
#include "qvf/menu.h"

#include <string>

namespace {

APP_STATE *state(void *data)
{
    return static_cast<APP_STATE *>(data);
}

// Draws a copy of the face into the cleared face (the operation), replacing
// its pixels, alpha included. The copy has the face's own size, so the whole
// face takes part whatever its size, and nothing is blended: Mirror twice or
// Flip twice gives the face back exactly.
typedef void (*DRAW_FACE)(ALLEGRO_BITMAP *face, float w, float h);

int run_image_operation(APP_STATE *app, DRAW_FACE draw)
{
    ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(app->avatar, app->current_face);
    if (!face)
        return 0;
    // A lifted selection is put down first; otherwise its later commit
    // would paint the picture from before the operation over the result.
    if (app->float_bitmap)
        app_unselect(app);
    ALLEGRO_BITMAP *copy = al_clone_bitmap(face);
    if (!copy)
        return 0;
    undo_store(app);

    ALLEGRO_STATE saved;
    app_begin_paint(&saved, face);
    app_blend_copy();
    al_clear_to_color(app_transparent());
    draw(copy, static_cast<float>(al_get_bitmap_width(face)), static_cast<float>(al_get_bitmap_height(face)));
    app_end_paint(&saved);
    al_destroy_bitmap(copy);
    qvf_refresh_menus();
    return 0;
}

void draw_mirrored(ALLEGRO_BITMAP *face, float, float)
{
    al_draw_bitmap(face, 0, 0, ALLEGRO_FLIP_HORIZONTAL);
}

void draw_flipped(ALLEGRO_BITMAP *face, float, float)
{
    al_draw_bitmap(face, 0, 0, ALLEGRO_FLIP_VERTICAL);
}

// Quarter turns about the face's centre (whole pixels: cx = w / 2,
// cy = h / 2). A square face turns whole; on a face that is not square the
// turned picture keeps that centre, so the parts that come to lie beyond the
// face are cut off and the strips it no longer covers become transparent, as
// on a 64 x 58 face, whatever the face's size. Every pixel is taken from its
// source pixel, so a turn loses nothing on any renderer (drawing the bitmap
// turned lets a renderer drop the pixels on the seam between its two
// triangles) and four turns give the face back.
//   clockwise:         (x, y) -> (cx + cy - 1 - y, x - cx + cy)
//   counter-clockwise: (x, y) -> (y + cx - cy, cx + cy - 1 - x)
void draw_turned(ALLEGRO_BITMAP *face, float fw, float fh, bool clockwise)
{
    const int w = static_cast<int>(fw), h = static_cast<int>(fh), cx = w / 2, cy = h / 2;
    ALLEGRO_BITMAP *target = al_get_target_bitmap();
    if (!al_lock_bitmap(face, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READONLY))
        return;
    if (!al_lock_bitmap(target, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_WRITEONLY)) {
        al_unlock_bitmap(face);
        return;
    }
    const ALLEGRO_COLOR none = app_transparent();
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const int sx = clockwise ? y + cx - cy : cx + cy - 1 - y;
            const int sy = clockwise ? cx + cy - 1 - x : x - cx + cy;
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            al_put_pixel(x, y, inside ? al_get_pixel(face, sx, sy) : none);
        }
    }
    al_unlock_bitmap(target);
    al_unlock_bitmap(face);
}

void draw_turned_cw(ALLEGRO_BITMAP *face, float w, float h)
{
    draw_turned(face, w, h, true);
}

void draw_turned_ccw(ALLEGRO_BITMAP *face, float w, float h)
{
    draw_turned(face, w, h, false);
}

// A shift draws the face one pixel over and again one face further back, so
// the row or column pushed out comes in at the other side.
void draw_shifted_up(ALLEGRO_BITMAP *face, float, float h)
{
    al_draw_bitmap(face, 0, -1, 0);
    al_draw_bitmap(face, 0, h - 1, 0);
}

void draw_shifted_down(ALLEGRO_BITMAP *face, float, float h)
{
    al_draw_bitmap(face, 0, 1, 0);
    al_draw_bitmap(face, 0, 1 - h, 0);
}

void draw_shifted_left(ALLEGRO_BITMAP *face, float w, float)
{
    al_draw_bitmap(face, -1, 0, 0);
    al_draw_bitmap(face, w - 1, 0, 0);
}

void draw_shifted_right(ALLEGRO_BITMAP *face, float w, float)
{
    al_draw_bitmap(face, 1, 0, 0);
    al_draw_bitmap(face, 1 - w, 0, 0);
}

}  // namespace

int ui_menu_proc_image_mirror(int, void *data)
{
    return run_image_operation(state(data), draw_mirrored);
}

int ui_menu_proc_image_flip(int, void *data)
{
    return run_image_operation(state(data), draw_flipped);
}

int ui_menu_proc_image_turn_cw(int, void *data)
{
    return run_image_operation(state(data), draw_turned_cw);
}

int ui_menu_proc_image_turn_ccw(int, void *data)
{
    return run_image_operation(state(data), draw_turned_ccw);
}

int ui_menu_proc_image_shift_up(int, void *data)
{
    return run_image_operation(state(data), draw_shifted_up);
}

int ui_menu_proc_image_shift_down(int, void *data)
{
    return run_image_operation(state(data), draw_shifted_down);
}

int ui_menu_proc_image_shift_left(int, void *data)
{
    return run_image_operation(state(data), draw_shifted_left);
}

int ui_menu_proc_image_shift_right(int, void *data)
{
    return run_image_operation(state(data), draw_shifted_right);
}

int ui_menu_proc_image_load(int, void *data)
{
    APP_STATE *app = state(data);
    ALLEGRO_PATH *start = app_chooser_start(app->image_path, app->file_path);
    ALLEGRO_PATH *chosen =
        app_choose_file(start, "Load Image", app_image_file_patterns, ALLEGRO_FILECHOOSER_FILE_MUST_EXIST);
    if (start)
        al_destroy_path(start);
    if (!chosen)
        return 0;
    if (app->image_path)
        al_destroy_path(app->image_path);
    app->image_path = chosen;
    ui_save_config(app);

    ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(app->avatar, app->current_face);
    if (!face)
        return 0;
    // Read as an avatar is: the size checked before decoding, the pixels as
    // stored.
    const char *name = al_path_cstr(chosen, ALLEGRO_NATIVE_PATH_SEP);
    std::string why;
    ALLEGRO_BITMAP *image = app_load_outside_image(name, &why);
    if (!image) {
        const std::string text = std::string("The image ") + name + " could not be loaded. " + why;
        app_show_error("Load Image failed", text.c_str());
        return 0;
    }
    if (app->float_bitmap)
        app_unselect(app);
    undo_store(app);

    // Copied, not blended, so half-transparent pixels come in as they are.
    ALLEGRO_STATE saved;
    app_begin_paint(&saved, face);
    app_blend_copy();
    al_clear_to_color(app_transparent());
    al_draw_scaled_bitmap(image, 0, 0, static_cast<float>(al_get_bitmap_width(image)),
                          static_cast<float>(al_get_bitmap_height(image)), 0, 0,
                          static_cast<float>(al_get_bitmap_width(face)),
                          static_cast<float>(al_get_bitmap_height(face)), 0);
    app_end_paint(&saved);
    al_destroy_bitmap(image);
    qvf_refresh_menus();
    return 0;
}
