// One tick of a drawing stroke: each tool's shape from the pixel where the
// stroke started to the pixel under the pointer, previewed on the canvas and
// written into the face when both buttons are up. Pencil, Fill and Clear
// write into the face at once.
//
// With mirror drawing on, each stroke is drawn a second time mirrored across
// the face's vertical centre line (column x of a face w wide goes to
// w - 1 - x): the shapes are drawn again through a mirroring transform, so
// the second half is the exact mirror image of the first; Pencil puts the
// mirrored pixel too; Fill (and Shift + Fill, which replaces a colour) also
// acts at the mirrored pixel; Clear already covers the whole face.
//
// With Shift held, Line ends on the nearest multiple of 45 degrees and the
// rectangles are squares. The pixel-perfect Pencil draws its strokes one
// pixel at a time and puts back every pixel that makes an L-shaped corner
// with the pixels before and after it.
#include "editor/app_state.h"
#include "editor/screen/tools.h"
#include "editor/raster/color_replace.h"
#include "editor/raster/flood_fill.h"
#include "editor/screen/layout.h"
#include "editor/raster/paint.h"
#include "qvf/qvf.h"

#include <allegro5/allegro_primitives.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>

// Shapes are given to Allegro at half-pixel positions, so many pixel centres
// fall exactly on a shape's edge. Such a centre belongs to the shape on its
// left and top edges and not on its right and bottom edges; renderers break
// these ties their own way (drawing into a texture turns the vertical rule
// upside down, and the software renderer drops centres on the seam between
// two triangles), so the shapes are moved by a small fraction of a pixel up
// and to the left, which settles every tie that way and moves nothing else.
#define APP_TIE_NUDGE_X (-1.0f / 64.0f)
#define APP_TIE_NUDGE_Y (-1.0f / 100.0f)

// A line from the start pixel to the end pixel, both included, one pixel
// wide: centre to centre, extended by half a pixel at each end.
static void draw_line(int sx, int sy, int cx, int cy, ALLEGRO_COLOR color)
{
    if (sx == cx && sy == cy) {
        al_draw_filled_rectangle(sx, sy, sx + 1, sy + 1, color);
        return;
    }
    const float dx = static_cast<float>(cx - sx), dy = static_cast<float>(cy - sy);
    const float half = 0.5f / sqrtf(dx * dx + dy * dy);
    al_draw_line(sx + 0.5f - dx * half, sy + 0.5f - dy * half, cx + 0.5f + dx * half, cy + 0.5f + dy * half,
                 color, 1);
}

// The outline through the centres of the two corner pixels. Allegro builds a
// thick outline from its first corner towards its second, so the corners are
// given top left first whatever the direction of the drag.
static void draw_outline(int sx, int sy, int cx, int cy, ALLEGRO_COLOR color)
{
    const int left = sx < cx ? sx : cx, right = sx < cx ? cx : sx;
    const int top = sy < cy ? sy : cy, bottom = sy < cy ? cy : sy;
    al_draw_rectangle(left + 0.5f, top + 0.5f, right + 0.5f, bottom + 0.5f, color, 1);
}

// Circle and Filled Circle: an ellipse inside the dragged box when the drag
// spans at least two pixels both ways, otherwise the box itself.
static void draw_ellipse(int tool, int sx, int sy, int cx, int cy, ALLEGRO_COLOR color)
{
    const float rx = (cx - sx) * 0.5f, ry = (cy - sy) * 0.5f;
    if (fabsf(rx) > 0.5f && fabsf(ry) > 0.5f) {
        const float x = sx + rx + 0.5f, y = sy + ry + 0.5f;
        if (tool == APP_TOOL_CIRCLE)
            al_draw_ellipse(x, y, fabsf(rx) + 0.25f, fabsf(ry) + 0.25f, color, 1);
        else
            al_draw_filled_ellipse(x, y, fabsf(rx) + 0.25f, fabsf(ry) + 0.25f, color);
    } else if (tool == APP_TOOL_CIRCLE) {
        draw_outline(sx, sy, cx, cy, color);
    } else {
        al_draw_filled_rectangle(sx, sy, cx + 1, cy + 1, color);
    }
}

// The current tool's shape into the target bitmap.
static void draw_tool_shape(int tool, int sx, int sy, int cx, int cy, ALLEGRO_COLOR color)
{
    switch (tool) {
    case APP_TOOL_LINE:
        draw_line(sx, sy, cx, cy, color);
        break;
    case APP_TOOL_RECTANGLE:
        draw_outline(sx, sy, cx, cy, color);
        break;
    case APP_TOOL_FILLED_RECTANGLE:
        al_draw_filled_rectangle(sx + 0.5f, sy + 0.5f, cx + 1.5f, cy + 1.5f, color);
        break;
    case APP_TOOL_CIRCLE:
    case APP_TOOL_FILLED_CIRCLE:
        draw_ellipse(tool, sx, sy, cx, cy, color);
        break;
    default:
        break;
    }
}

// A rectangle of a bitmap's pixels.
struct PAINT_CLIP {
    int x, y, w, h;
};

// The shape into `bitmap`, nudged; mirrored across the vertical centre line
// of a face `face_width` wide when `mirrored`; only within `clip` when given.
static void paint_shape(ALLEGRO_BITMAP *bitmap, int tool, int sx, int sy, int cx, int cy, ALLEGRO_COLOR color,
                        bool mirrored, int face_width, const PAINT_CLIP *clip = nullptr)
{
    ALLEGRO_STATE state;
    app_begin_paint(&state, bitmap);
    if (clip)
        al_set_clipping_rectangle(clip->x, clip->y, clip->w, clip->h);
    ALLEGRO_TRANSFORM transform;
    al_identity_transform(&transform);
    al_translate_transform(&transform, APP_TIE_NUDGE_X, APP_TIE_NUDGE_Y);
    if (mirrored) {
        al_scale_transform(&transform, -1, 1);
        al_translate_transform(&transform, static_cast<float>(face_width), 0);
    }
    al_use_transform(&transform);
    app_blend_copy(); // a transparent colour erases
    draw_tool_shape(tool, sx, sy, cx, cy, color);
    if (clip)
        al_reset_clipping_rectangle();
    app_end_paint(&state);
}

// One step of a Pencil stroke: the Line tool's pixels from the stroke's last
// pixel to (cx, cy), straight into the face, so a fast drag stays unbroken.
// Only the part of the face the canvas shows is drawn on (the mirrored part
// too, with mirror drawing), as a pointer off the canvas draws nothing.
static void pencil_step(APP_STATE *app, ALLEGRO_BITMAP *face, int cx, int cy, ALLEGRO_COLOR color)
{
    const PAINT_CLIP view = {app->view_x, app->view_y, app_view_width(app), app_view_height(app)};
    const int w = al_get_bitmap_width(face);
    paint_shape(face, APP_TOOL_LINE, app->stroke_last_x, app->stroke_last_y, cx, cy, color, false, w, &view);
    if (app->mirror) {
        const PAINT_CLIP mirrored = {w - view.x - view.w, view.y, view.w, view.h};
        paint_shape(face, APP_TOOL_LINE, app->stroke_last_x, app->stroke_last_y, cx, cy, color, true, w,
                    &mirrored);
    }
    app->stroke_last_x = cx;
    app->stroke_last_y = cy;
}

// The pixels of a pixel-perfect stroke step from (x0, y0) to (x1, y1), one
// per column or row along the longer way, each touching the one before at
// a side or a corner (Bresenham's line).
template <class Visit> static void walk_line(int x0, int y0, int x1, int y1, Visit visit)
{
    const int dx = abs(x1 - x0), dy = -abs(y1 - y0);
    const int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y0 += step_y;
        }
    }
}

// True when b makes an L-shaped corner between a and c: a and c touch at a
// corner, and b touches each of them at a side.
static bool makes_corner(int ax, int ay, int bx, int by, int cx, int cy)
{
    return abs(ax - cx) == 1 && abs(ay - cy) == 1 && ((bx == ax && by == cy) || (by == ay && bx == cx));
}

// Puts (x, y) of the face (and its mirror image) in `color`, or back as it
// was before the stroke when `restore`; only within the part in view.
static void pixel_perfect_put(APP_STATE *app, ALLEGRO_BITMAP *face, int x, int y, ALLEGRO_COLOR color, bool restore)
{
    const int w = al_get_bitmap_width(face);
    const int vx = app->view_x, vy = app->view_y, vw = app_view_width(app), vh = app_view_height(app);
    if (y < vy || y >= vy + vh)
        return;
    const int xs[2] = {x, w - 1 - x};
    for (int i = 0; i < (app->mirror ? 2 : 1); i++) {
        const int px = xs[i];
        // The mirrored pixel is drawn where the view's mirror image lies.
        const int left = i == 0 ? vx : w - vx - vw;
        if (px < left || px >= left + vw)
            continue;
        app_put_pixel(face, px, y, restore ? al_get_pixel(app->stroke_before, px, y) : color);
    }
}

// A memory copy of the face being edited, for the pixel-perfect Pencil to put
// pixels back from; none when it cannot be made (the stroke then keeps its
// corners).
static void keep_face_before_stroke(APP_STATE *app)
{
    if (app->stroke_before)
        al_destroy_bitmap(app->stroke_before);
    app->stroke_before = nullptr;
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    if (!face)
        return;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);
    app->stroke_before = al_create_bitmap(al_get_bitmap_width(face), al_get_bitmap_height(face));
    al_restore_state(&state);
    app_copy_picture(app->stroke_before, face);
}

// One step of a pixel-perfect Pencil stroke: the pixels from the stroke's
// last pixel to (cx, cy), each new one drawn, and the one before it put back
// when it makes a corner between its neighbours.
static void pixel_perfect_step(APP_STATE *app, ALLEGRO_BITMAP *face, int cx, int cy, ALLEGRO_COLOR color)
{
    if (app->corner_count == 0)
        keep_face_before_stroke(app); // the stroke's first step: the face is as it was
    walk_line(app->stroke_last_x, app->stroke_last_y, cx, cy, [&](int x, int y) {
        int &n = app->corner_count;
        if (n > 0 && app->corner_x[n - 1] == x && app->corner_y[n - 1] == y)
            return; // the stroke's last pixel again
        if (n == 2 && app->stroke_before &&
            makes_corner(app->corner_x[0], app->corner_y[0], app->corner_x[1], app->corner_y[1], x, y)) {
            pixel_perfect_put(app, face, app->corner_x[1], app->corner_y[1], color, true);
        } else if (n == 2) {
            app->corner_x[0] = app->corner_x[1];
            app->corner_y[0] = app->corner_y[1];
        } else {
            n++;
        }
        app->corner_x[n - 1] = x;
        app->corner_y[n - 1] = y;
        pixel_perfect_put(app, face, x, y, color, false);
    });
    app->stroke_last_x = cx;
    app->stroke_last_y = cy;
}

// Shift held: the end of a Line moved to the nearest multiple of 45 degrees
// from its start, that of a rectangle to make it a square.
static void constrain_shape(int tool, int sx, int sy, int *cx, int *cy)
{
    const int dx = *cx - sx, dy = *cy - sy, ax = abs(dx), ay = abs(dy);
    const int sign_x = dx < 0 ? -1 : 1, sign_y = dy < 0 ? -1 : 1;
    if (tool == APP_TOOL_LINE) {
        const double tan_22_5 = 0.41421356237309503; // halfway between two directions
        if (ay <= ax * tan_22_5) {
            *cy = sy;
        } else if (ax <= ay * tan_22_5) {
            *cx = sx;
        } else {
            const int d = (ax + ay + 1) / 2; // the nearest point of the diagonal
            *cx = sx + sign_x * d;
            *cy = sy + sign_y * d;
        }
    } else if (tool == APP_TOOL_RECTANGLE || tool == APP_TOOL_FILLED_RECTANGLE) {
        const int d = ax > ay ? ax : ay;
        *cx = sx + sign_x * d;
        *cy = sy + sign_y * d;
    }
}

// The shape tools draw on the canvas only; the commit writes it to the face.
static void draw_shape(APP_STATE *app, int sx, int sy, int cx, int cy, ALLEGRO_COLOR color)
{
    if (!app->canvas)
        return;
    paint_shape(app->canvas, app->current_tool, sx, sy, cx, cy, color, false, 0);
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    if (app->mirror && face)
        paint_shape(app->canvas, app->current_tool, sx, sy, cx, cy, color, true, al_get_bitmap_width(face));
}

// The Select tool: the rectangle between the start pixel and the pointer,
// without the end pixel's column and row on the larger side, within the face.
static void select_rectangle(APP_STATE *app, int sx, int sy, int cx, int cy)
{
    if (ALLEGRO_BITMAP *face = app_face_bitmap(app)) {
        cx = std::max(0, std::min(cx, al_get_bitmap_width(face)));
        cy = std::max(0, std::min(cy, al_get_bitmap_height(face)));
    }
    app->select_left = sx;
    app->select_top = sy;
    app->select_right = cx;
    app->select_bottom = cy;
    if (sx == cx || sy == cy) {
        app->selection = false;
        return;
    }
    if (app->select_left > app->select_right) {
        app->select_left = cx;
        app->select_right = sx;
    }
    if (app->select_bottom < app->select_top) {
        app->select_top = cy;
        app->select_bottom = sy;
    }
    app->float_left = app->select_left;
    app->float_top = app->select_top;
    app->float_right = app->select_right;
    app->float_bottom = app->select_bottom;
    app->selection = true;
}

void app_draw_logic(APP_STATE *app)
{
    const int sx = app->stroke_x, sy = app->stroke_y;
    int cx = app_pointer_canvas_x(app), cy = app_pointer_canvas_y(app);
    if (qvf_key[ALLEGRO_KEY_LSHIFT] || qvf_key[ALLEGRO_KEY_RSHIFT])
        constrain_shape(app->current_tool, sx, sy, &cx, &cy);
    const ALLEGRO_COLOR color = app->stroke_color;
    ALLEGRO_BITMAP *face = app_face_bitmap(app);

    switch (app->current_tool) {
    case APP_TOOL_PENCIL:
        if (face) {
            if (app->pixel_perfect)
                pixel_perfect_step(app, face, cx, cy, color);
            else
                pencil_step(app, face, cx, cy, color);
            app_copy_picture(app->canvas, face);
        }
        break;
    case APP_TOOL_FILL:
        if (!app->area_done) {
            if (face) {
                void (*fill)(ALLEGRO_BITMAP *, int, int, ALLEGRO_COLOR) =
                    app->replace_stroke ? color_replace : flood_fill;
                fill(face, cx, cy, color);
                if (app->mirror && app_pointer_on_canvas(app))
                    fill(face, al_get_bitmap_width(face) - 1 - cx, cy, color);
                app_copy_picture(app->canvas, face);
            }
            app->area_done = true;
        }
        break;
    case APP_TOOL_CLEAR:
        if (!app->area_done) {
            if (face) {
                ALLEGRO_STATE state;
                app_begin_paint(&state, face);
                al_clear_to_color(color);
                app_end_paint(&state);
                app_copy_picture(app->canvas, face);
            }
            app->area_done = true;
        }
        break;
    case APP_TOOL_SELECT:
        select_rectangle(app, sx, sy, cx, cy);
        break;
    default:
        draw_shape(app, sx, sy, cx, cy, color);
        break;
    }

    if (!qvf_mouse_button[0] && !qvf_mouse_button[1]) {
        // The canvas, the size of the face, replaces the face's pixels, alpha
        // included.
        if (face && app->canvas) {
            ALLEGRO_STATE state;
            app_begin_paint(&state, face);
            app_blend_copy();
            al_draw_bitmap(app->canvas, 0, 0, 0);
            app_end_paint(&state);
        }
        if (app->stroke_before) {
            al_destroy_bitmap(app->stroke_before);
            app->stroke_before = nullptr;
        }
        app->mode = APP_MODE_UI;
    }
}
