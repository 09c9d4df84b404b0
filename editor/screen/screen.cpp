// Drawing the editor screen once per frame, and the window title.
#include "editor/screen/screen.h"

#include "editor/app_state.h"
#include "editor/picture/avatar.h"
#include "editor/screen/layout.h"
#include "editor/raster/paint.h"
#include "qvf/draw.h"
#include "qvf/present.h"
#include "qvf/qvf.h"
#include "qvf/text.h"
#include "qvf/view.h"
#include "qvgui/player.h"

#include <allegro5/allegro_primitives.h>
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <string.h>

// What the last frame was drawn from, beside the pictures themselves: the
// editor's state, the canvas pixel the magnifier is centred on, and, while a
// dialog is up, the pointer itself.
namespace {
struct SCREEN_SOURCE {
    APP_STATE app;
    int magnified_x, magnified_y;
    int mouse_x, mouse_y;
    bool dialogs;
    bool valid;
};
SCREEN_SOURCE drawn_from;

// Everything on the window but the magnifier and the dialogs, the size of
// the window, made when the pointer alone moved on; it holds what
// drawn_from.app shows when `still_cached`. Only the magnifier's square is
// ever shown from it.
ALLEGRO_BITMAP *still_cache = nullptr;
bool still_cached = false;
// The last frame was drawn on the window, with no dialog.
bool drawn_on_window = false;
// Set by the logic: the framework draws the frames after this tick for an
// event, which may have changed the pictures without a change of state.
bool frame_for_event = true;

// The face pixel under the pointer, which the magnifier enlarges.
void magnified_pixel(const APP_STATE *app, int *x, int *y)
{
    *x = app_pointer_canvas_x(app);
    *y = app_pointer_canvas_y(app);
}

void take_screen_source(const APP_STATE *app, SCREEN_SOURCE *source)
{
    memcpy(&source->app, app, sizeof(*app));
    magnified_pixel(app, &source->magnified_x, &source->magnified_y);
    source->mouse_x = qvf_mouse_x;
    source->mouse_y = qvf_mouse_y;
    source->dialogs = qvgui_get_active_dialogs() > 0;
    source->valid = true;
}
} // namespace

static const char *const preview_text[PELLO_AVATAR_FACES] = {"Normal", "Happy", "Pain", "Upset"};

void render_grid(ALLEGRO_BITMAP *bitmap, int width, int height, float x, float y)
{
    if (!bitmap)
        return;
    const int tw = al_get_bitmap_width(bitmap), th = al_get_bitmap_height(bitmap);
    if (tw <= 0 || th <= 0)
        return;
    qvf_set_clipping_rectangle(static_cast<int>(x), static_cast<int>(y), width, height);
    al_hold_bitmap_drawing(true);
    for (int r = 0; r <= height / th; r++)
        for (int c = 0; c <= width / tw; c++)
            al_draw_bitmap(bitmap, x + c * tw, y + r * th, 0);
    al_hold_bitmap_drawing(false);
    qvf_set_clipping_rectangle(0, 0, 0, 0);
}

// The canvas as it is this frame, copied unchanged into display_canvas.
static void take_display_canvas(APP_STATE *app)
{
    if (!app->display_canvas)
        return;
    ALLEGRO_STATE state;
    app_begin_paint(&state, app->display_canvas);
    al_clear_to_color(app_transparent());
    app_blend_copy();
    if (app->canvas)
        al_draw_bitmap(app->canvas, 0, 0, 0);
    app_end_paint(&state);
}

// The face previews and their labels, in a row of their own below the
// canvas whatever the faces' size: each face at its own size, or made
// smaller to fit the canvas's size when it is larger.
// The face the onion skin shows under the one being edited: Normal under the
// others, Happy under Normal.
static int onion_face(const APP_STATE *app)
{
    return app->current_face == 0 ? 1 : 0;
}

// The colour of the onion skin's frame around the preview it comes from.
#define APP_ONION_MARK al_map_rgb(190, 130, 255)

static void render_faces(APP_STATE *app, int t, int p, int s)
{
    const int v = qvf_virtual_display_width;
    const int row = t + APP_ZOOM * APP_CANVAS_HEIGHT;
    al_draw_filled_rectangle(s * app->current_face, row + 14, s * app->current_face + s, row + 142,
                             al_map_rgb(0, 64, 0));
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        // The face being edited shows the canvas: strokes in progress and
        // the floating selection.
        ALLEGRO_BITMAP *picture =
            i == app->current_face ? app->canvas : pello_avatar_face_bitmap(app->avatar, i);
        const int centre = (v - p) / 8 + s * i;
        if (picture) {
            const int w = al_get_bitmap_width(picture), h = al_get_bitmap_height(picture);
            if (w <= APP_CANVAS_WIDTH && h <= APP_CANVAS_HEIGHT) {
                al_draw_bitmap(picture, centre - w / 2, row + 14, 0);
            } else {
                const float scale = std::min(static_cast<float>(APP_CANVAS_WIDTH) / w,
                                             static_cast<float>(APP_CANVAS_HEIGHT) / h);
                const float sw = w * scale, sh = h * scale;
                al_draw_scaled_bitmap(picture, 0, 0, w, h, floorf(centre - sw / 2), row + 14, sw, sh, 0);
            }
        }
        // The face shown as the onion skin has a frame while it is on.
        if (app->onion && i == onion_face(app))
            al_draw_rectangle(centre - 34.5f, row + 11.5f, centre + 34.5f, row + 74.5f, APP_ONION_MARK, 1);
        if (app->label_font)
            qvf_draw_text(app->label_font, qvf_color_white, centre, row + 78, 0, 0, 0, QVF_FONT_ALIGN_CENTER,
                          preview_text[i]);
    }
}

// The pixel grid's lines for the whole enlarged canvas: one screen pixel
// wide on the first column and row of every canvas pixel but the first,
// half-transparent black and white by turns, so they show on light and dark
// colours alike and leave the pixels' own colour to be seen.
static ALLEGRO_BITMAP *make_grid_bitmap(void)
{
    const int w = APP_ZOOM * APP_CANVAS_WIDTH, h = APP_ZOOM * APP_CANVAS_HEIGHT;
    ALLEGRO_BITMAP *grid = al_create_bitmap(w, h);
    if (!grid)
        return nullptr;
    ALLEGRO_STATE state;
    app_begin_paint(&state, grid);
    if (al_lock_bitmap(grid, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_WRITEONLY)) {
        const ALLEGRO_COLOR black = al_map_rgba(0, 0, 0, 120), white = al_map_rgba(255, 255, 255, 120);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const bool line = (x > 0 && x % APP_ZOOM == 0) || (y > 0 && y % APP_ZOOM == 0);
                al_put_pixel(x, y, !line ? app_transparent() : (x + y) % 2 ? white : black);
            }
        al_unlock_bitmap(grid);
    }
    app_end_paint(&state);
    return grid;
}

// The mirror axis: a thin line down the middle of the face, where it lies
// in the view.
static void render_mirror_axis(APP_STATE *app, int t)
{
    ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(app->avatar, app->current_face);
    if (!face)
        return;
    // The screen column at the middle: between the two middle pixels of an
    // even width (the first column right of the axis), the middle of the
    // middle pixel of an odd one.
    const int x = APP_ZOOM * al_get_bitmap_width(face) / 2 - APP_ZOOM * app->view_x;
    if (x < 0 || x >= APP_ZOOM * app_view_width(app))
        return;
    al_draw_filled_rectangle(x, t, x + 1, t + APP_ZOOM * app_view_height(app), al_map_rgb(0, 200, 255));
}

// The canvas beyond a face smaller than it: dark, crossed by thin diagonal
// lines, so it does not pass for transparent pixels of the face.
static void render_beyond_face(int t, int vw, int vh)
{
    const int w = APP_ZOOM * APP_CANVAS_WIDTH, h = APP_ZOOM * APP_CANVAS_HEIGHT;
    const int fw = APP_ZOOM * vw, fh = APP_ZOOM * vh;
    const ALLEGRO_COLOR dark = al_map_rgb(40, 40, 48), line = al_map_rgb(70, 70, 84);
    if (fw < w)
        al_draw_filled_rectangle(fw, t, w, t + h, dark);
    if (fh < h)
        al_draw_filled_rectangle(0, t + fh, fw, t + h, dark);
    for (int d = 0; d < w + h; d += 8) {
        if (fw < w) {
            qvf_set_clipping_rectangle(fw, t, w - fw, h);
            al_draw_line(d, t, d - h, t + h, line, 1);
        }
        if (fh < h) {
            qvf_set_clipping_rectangle(0, t + fh, fw, h - fh);
            al_draw_line(d, t, d - h, t + h, line, 1);
        }
    }
    qvf_set_clipping_rectangle(0, 0, 0, 0);
}

// Thin bars on the canvas's right and bottom edges for a face larger than
// the canvas: the whole face's height and width, and the part in view.
static void render_scroll_bars(APP_STATE *app, int t)
{
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    if (!face)
        return;
    const int fw = al_get_bitmap_width(face), fh = al_get_bitmap_height(face);
    const float w = APP_ZOOM * APP_CANVAS_WIDTH, h = APP_ZOOM * APP_CANVAS_HEIGHT, bar = 3;
    const ALLEGRO_COLOR track = al_map_rgba(0, 0, 0, 160), thumb = al_map_rgb(230, 230, 230);
    if (fh > APP_CANVAS_HEIGHT) {
        const float top = h * app->view_y / fh, length = h * APP_CANVAS_HEIGHT / fh;
        al_draw_filled_rectangle(w - bar, t, w, t + h, track);
        al_draw_filled_rectangle(w - bar, t + top, w, t + top + std::max(length, 4.0f), thumb);
    }
    if (fw > APP_CANVAS_WIDTH) {
        const float left = w * app->view_x / fw, length = w * APP_CANVAS_WIDTH / fw;
        al_draw_filled_rectangle(0, t + h - bar, w, t + h, track);
        al_draw_filled_rectangle(left, t + h - bar, left + std::max(length, 4.0f), t + h, thumb);
    }
}

// The onion skin: the same part of the other face at a third of its
// opacity, under the face being edited (on the screen only).
static void render_onion_skin(APP_STATE *app, int t, int vx, int vy, int w, int h)
{
    ALLEGRO_BITMAP *other = pello_avatar_face_bitmap(app->avatar, onion_face(app));
    if (!other || vx + w > al_get_bitmap_width(other) || vy + h > al_get_bitmap_height(other))
        return;
    al_draw_tinted_scaled_bitmap(other, al_map_rgba_f(1, 1, 1, 1.0f / 3), vx, vy, w, h, 0, t, APP_ZOOM * w,
                                 APP_ZOOM * h, 0);
}

static void render_canvas(APP_STATE *app, int t)
{
    take_display_canvas(app);
    if (!app->display_canvas)
        return;
    // The part of the face in view, within the canvas bitmap (which has the
    // face's size, but for the tick after another face size came in).
    const int cw = al_get_bitmap_width(app->display_canvas), ch = al_get_bitmap_height(app->display_canvas);
    const int vx = std::min(app->view_x, cw), vy = std::min(app->view_y, ch);
    const int w = std::min(app_view_width(app), cw - vx), h = std::min(app_view_height(app), ch - vy);
    if (app->onion)
        render_onion_skin(app, t, vx, vy, w, h);
    al_draw_scaled_bitmap(app->display_canvas, vx, vy, w, h, 0, t, APP_ZOOM * w, APP_ZOOM * h, 0);
    if (app->grid) {
        if (!app->grid_bitmap)
            app->grid_bitmap = make_grid_bitmap();
        if (app->grid_bitmap)
            al_draw_bitmap_region(app->grid_bitmap, 0, 0, APP_ZOOM * w, APP_ZOOM * h, 0, t, 0);
    }
    if (app->mirror)
        render_mirror_axis(app, t);
    render_scroll_bars(app, t);
    if (!app->selection)
        return;
    // A black line on the outermost screen pixels of the selected canvas
    // pixels, a white line just inside it.
    const float l = APP_ZOOM * (app->float_left - app->view_x), r = APP_ZOOM * (app->float_right - app->view_x);
    const float top = t + APP_ZOOM * (app->float_top - app->view_y);
    const float bottom = t + APP_ZOOM * (app->float_bottom - app->view_y);
    qvf_set_clipping_rectangle(0, t, APP_ZOOM * w, APP_ZOOM * h);
    al_draw_rectangle(l + 0.5f, top + 0.5f, r - 0.5f, bottom - 0.5f, qvf_color_black, 1);
    al_draw_rectangle(l + 1.5f, top + 1.5f, r - 1.5f, bottom - 1.5f, qvf_color_white, 1);
    qvf_set_clipping_rectangle(0, 0, 0, 0);
}

static void render_palette(APP_STATE *app, int t, int p)
{
    const int x0 = qvf_virtual_display_width - p;
    if (app->palette_frame_bitmap)
        al_draw_bitmap(app->palette_frame_bitmap, x0, t, 0);
    if (app->palette_bitmap)
        al_draw_bitmap(app->palette_bitmap, x0 + 3, t + 32, 0);
    render_grid(app->background_bitmap, 30, 26, x0 + 3, t + 3);
    render_grid(app->background_bitmap, 30, 26, x0 + 37, t + 3);
    render_grid(app->background_bitmap, 64, 26, x0 + 3, t + 291);
    al_draw_filled_rectangle(x0 + 3, t + 3, x0 + 33, t + 29, app->left_color);
    al_draw_filled_rectangle(x0 + 37, t + 3, x0 + 67, t + 29, app->right_color);
    al_draw_filled_rectangle(x0 + 3, t + 291, x0 + 67, t + 317, app->hover_color);
}

// The pixel under the pointer and its neighbours, sixteen times enlarged.
static void render_magnifier(APP_STATE *app)
{
    int mx, my;
    magnified_pixel(app, &mx, &my);
    const int x = APP_MAGNIFIER_X, y = APP_MAGNIFIER_Y, size = APP_MAGNIFIER_SIZE, zoom = APP_MAGNIFIER_ZOOM;
    render_grid(app->background_bitmap, size, size, x, y);
    qvf_set_clipping_rectangle(x, y, size, size);
    if (app->display_canvas) {
        // Only the few pixels the square shows, which a large face would
        // otherwise have drawn hugely enlarged and then clipped.
        const int w = al_get_bitmap_width(app->display_canvas), h = al_get_bitmap_height(app->display_canvas);
        const int left = std::max(0, mx - 3), top = std::max(0, my - 3);
        const int right = std::min(w, mx + 4), bottom = std::min(h, my + 4);
        if (left < right && top < bottom)
            al_draw_scaled_bitmap(app->display_canvas, left, top, right - left, bottom - top,
                                  367 - zoom * (mx - left), 382 - zoom * (my - top), zoom * (right - left),
                                  zoom * (bottom - top), 0);
    }
    al_draw_rectangle(367.5f, 382.5f, 382.5f, 397.5f, qvf_color_black, 1);
    al_draw_rectangle(368.5f, 383.5f, 381.5f, 396.5f, qvf_color_white, 1);
    qvf_set_clipping_rectangle(0, 0, 0, 0);
}

APP_REDRAW app_redraw_needed(const APP_STATE *app)
{
    if (!drawn_from.valid || memcmp(&drawn_from.app, app, sizeof(*app)) != 0)
        return APP_REDRAW_ALL;
    const bool dialogs = qvgui_get_active_dialogs() > 0;
    if (dialogs != drawn_from.dialogs || qvgui_wants_redraw())
        return APP_REDRAW_ALL;
    // A dialog may follow the pointer in ways of its own.
    if (dialogs && (drawn_from.mouse_x != qvf_mouse_x || drawn_from.mouse_y != qvf_mouse_y))
        return APP_REDRAW_ALL;
    int x, y;
    magnified_pixel(app, &x, &y);
    if (app->avatar && (x != drawn_from.magnified_x || y != drawn_from.magnified_y))
        return APP_REDRAW_POINTER;
    return APP_REDRAW_NONE;
}

bool app_screen_changed(const APP_STATE *app)
{
    return app_redraw_needed(app) != APP_REDRAW_NONE;
}

void app_note_tick(void)
{
    frame_for_event = qvf_redraw_ticks > 0;
}

void app_request_frame_if_changed(const APP_STATE *app)
{
    if (app_screen_changed(app))
        qvf_request_redraw();
}

// Everything but the magnifier and the dialogs.
static void render_still(APP_STATE *app)
{
    const int t = app_tool_strip_height(app), p = app_palette_width(app);
    const int s = app_face_slot_width(app);
    app_blend_normal();
    al_clear_to_color(qvf_color_black);
    // The checkerboard under the face's part of the canvas.
    const int vw = app_view_width(app), vh = app_view_height(app);
    render_grid(app->background_bitmap, APP_ZOOM * vw, APP_ZOOM * vh, 0, t);
    if (vw < APP_CANVAS_WIDTH || vh < APP_CANVAS_HEIGHT)
        render_beyond_face(t, vw, vh);
    if (app->avatar) {
        render_faces(app, t, p, s);
        render_canvas(app, t);
    }
    const int tool = app->current_tool < 0               ? 0
                     : app->current_tool > APP_TOOL_SELECT ? APP_TOOL_SELECT
                                                           : app->current_tool;
    if (app->tool_bitmap[tool])
        al_draw_bitmap(app->tool_bitmap[tool], 0, 0, 0);
    render_palette(app, t, p);
}

static bool still_cache_fits(ALLEGRO_BITMAP *window)
{
    return still_cache && al_get_bitmap_width(still_cache) == al_get_bitmap_width(window) &&
           al_get_bitmap_height(still_cache) == al_get_bitmap_height(window);
}

// Draws the still parts into still_cache, made the size of `window` when it
// is not, through the window's transform and clipping; false when there is no
// cache to draw into.
static bool render_still_cache(APP_STATE *app, ALLEGRO_BITMAP *window)
{
    const int w = al_get_bitmap_width(window), h = al_get_bitmap_height(window);
    if (still_cache && !still_cache_fits(window)) {
        al_destroy_bitmap(still_cache);
        still_cache = nullptr;
    }
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_BLENDER);
    if (!still_cache) {
        al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP);
        still_cache = al_create_bitmap(w, h);
        if (still_cache) {
            al_set_target_bitmap(still_cache);
            al_clear_to_color(qvf_color_black);
        }
    }
    if (still_cache) {
        al_set_target_bitmap(still_cache);
        al_use_transform(&qvf_current_transform);
        al_set_clipping_rectangle(cx, cy, cw, ch);
        render_still(app);
    }
    al_restore_state(&state);
    return still_cache != nullptr;
}

// The still parts copied from still_cache as they are.
static void render_from_still_cache(void)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TRANSFORM | ALLEGRO_STATE_BLENDER);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
    app_blend_copy();
    al_draw_bitmap(still_cache, 0, 0, 0);
    al_restore_state(&state);
}

// The magnifier's square in the window's pixels, one pixel more on every
// side, within the window.
static void magnifier_window_rect(ALLEGRO_BITMAP *window, int *x, int *y, int *w, int *h)
{
    float x1 = APP_MAGNIFIER_X, y1 = APP_MAGNIFIER_Y;
    float x2 = x1 + APP_MAGNIFIER_SIZE, y2 = y1 + APP_MAGNIFIER_SIZE;
    al_transform_coordinates(&qvf_current_transform, &x1, &y1);
    al_transform_coordinates(&qvf_current_transform, &x2, &y2);
    const int left = std::max(0, static_cast<int>(floorf(std::min(x1, x2))) - 1);
    const int top = std::max(0, static_cast<int>(floorf(std::min(y1, y2))) - 1);
    const int right = std::min(al_get_bitmap_width(window), static_cast<int>(ceilf(std::max(x1, x2))) + 1);
    const int bottom = std::min(al_get_bitmap_height(window), static_cast<int>(ceilf(std::max(y1, y2))) + 1);
    *x = left;
    *y = top;
    *w = std::max(0, right - left);
    *h = std::max(0, bottom - top);
}

// A frame in which only the magnifier changed, on a window that shows the
// last frame and can show a part of a frame: the still parts under the
// magnifier and the magnifier, shown alone.
static void render_magnifier_region(APP_STATE *app, ALLEGRO_BITMAP *window)
{
    int x, y, w, h;
    magnifier_window_rect(window, &x, &y, &w, &h);
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    al_set_clipping_rectangle(x, y, w, h);
    render_from_still_cache();
    al_set_clipping_rectangle(cx, cy, cw, ch);
    render_magnifier(app);
    qvf_show_only_region(x, y, w, h);
}

void app_render(void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    ALLEGRO_BITMAP *target = al_get_target_bitmap();
    const bool window =
        target && qvf_display && target == al_get_backbuffer(qvf_display) && qvgui_get_active_dialogs() == 0;
    // The still parts are as the last frame on the window drew them when
    // only the pointer moved on since (or nothing changed) and no event came.
    const bool still_unchanged = window && drawn_on_window && !frame_for_event && qvf_redraw_ticks == 0 &&
                                 qvf_settle_ticks == 0 && app_redraw_needed(app) != APP_REDRAW_ALL;
    drawn_on_window = window;
    if (!still_unchanged)
        still_cached = false;
    // Then, when only the magnifier changed, just its square is drawn, over
    // the kept copy, and shown. Every other frame is drawn afresh, the one
    // that keeps the window's picture too: the kept copy is a texture, where
    // a few edges of the face labels can fall a pixel apart from the same
    // drawing on the window itself, and the picture must not change while
    // nothing does.
    if (still_unchanged && app->avatar && app_redraw_needed(app) == APP_REDRAW_POINTER &&
        qvf_can_show_region(qvf_display)) {
        if (!still_cached || !still_cache_fits(target))
            still_cached = render_still_cache(app, target);
        if (still_cached) {
            render_magnifier_region(app, target);
            qvgui_render();
            take_screen_source(app, &drawn_from);
            return;
        }
    }
    render_still(app);
    if (app->avatar)
        render_magnifier(app);
    qvgui_render();
    // Taken after drawing, which may make what it draws from (the grid).
    take_screen_source(app, &drawn_from);
}

bool app_format_window_title(const APP_STATE *app, char *buffer, size_t size)
{
    if (!app->avatar || !buffer || size == 0)
        return false;
    const char *name = app->file_path ? al_get_path_filename(app->file_path) : "Untitled";
    snprintf(buffer, size, "%s%s - Pello Deluxe Avatar Editor", app->modified ? "*" : "", name);
    return true;
}

void app_update_window_title(APP_STATE *app)
{
    char title[1024];
    if (app_format_window_title(app, title, sizeof(title)) && qvf_display)
        al_set_window_title(qvf_display, title);
}
