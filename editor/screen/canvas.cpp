// The logic tick, the working canvas, pressing on the canvas and the
// floating selection: lifting it, dragging it and committing it.
#include "editor/app_state.h"
#include "editor/screen/canvas.h"
#include "editor/screen/tools.h"

#include "editor/screen/input.h"
#include "editor/screen/layout.h"
#include "editor/raster/paint.h"
#include "editor/screen/screen.h"
#include "editor/picture/recovery.h"
#include "editor/picture/undo.h"
#include "qvf/menu.h"
#include "qvf/pointer_shape.h"
#include "qvf/qvf.h"
#include "qvgui/player.h"

#include <allegro5/allegro_primitives.h>

// Makes `*bitmap` a transparent bitmap of w x h unless it is one of that size
// already; false, and the bitmap left as it was, when none can be made.
static bool fit_bitmap(ALLEGRO_BITMAP **bitmap, int w, int h)
{
    if (*bitmap && al_get_bitmap_width(*bitmap) == w && al_get_bitmap_height(*bitmap) == h)
        return true;
    ALLEGRO_BITMAP *fitted = al_create_bitmap(w, h);
    if (!fitted)
        return false;
    app_clear_picture(fitted);
    if (*bitmap)
        al_destroy_bitmap(*bitmap);
    *bitmap = fitted;
    return true;
}

// The canvas holds the whole face being edited, so a stroke, a selection and
// the view can reach every pixel of a face of any size.
static void fit_canvas(APP_STATE *app)
{
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    if (!face)
        return;
    const int w = al_get_bitmap_width(face), h = al_get_bitmap_height(face);
    if (app->canvas && (al_get_bitmap_width(app->canvas) != w || al_get_bitmap_height(app->canvas) != h)) {
        // Faces of another size came in: seen from their top left corner.
        app->view_x = app->view_y = 0;
    }
    if (fit_bitmap(&app->canvas, w, h))
        fit_bitmap(&app->display_canvas, w, h);
    app_clamp_view(app);
}

void app_rebuild_canvas(APP_STATE *app)
{
    if (!app->avatar || !app->canvas)
        return;
    fit_canvas(app);
    ALLEGRO_STATE state;
    app_begin_paint(&state, app->canvas);
    app_blend_copy();
    // Cleared first, so a face smaller than the canvas leaves nothing of an
    // earlier picture beside it.
    al_clear_to_color(app_transparent());
    if (app->float_bitmap) {
        if (app->float_background)
            al_draw_bitmap(app->float_background, 0, 0, 0);
        al_draw_filled_rectangle(app->select_left, app->select_top, app->select_right, app->select_bottom,
                                 app_transparent());
    } else if (ALLEGRO_BITMAP *face = app_face_bitmap(app)) {
        al_draw_bitmap(face, 0, 0, 0);
    }
    app_end_paint(&state);
    if (app->float_bitmap)
        app_draw_over(app->canvas, app->float_bitmap, app->float_left, app->float_top);
}

void app_logic(void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    // The canvas is made again only when the picture may have changed: after
    // an event (the framework then has frames to draw) or with a change of
    // the editor's state since the last frame. Otherwise it still holds what
    // it would be made of, and an idle editor does no drawing at all.
    app_note_tick();
    if (app->avatar && (qvf_redraw_ticks > 0 || app_redraw_needed(app) == APP_REDRAW_ALL))
        app_rebuild_canvas(app);
    switch (app->mode) {
    case APP_MODE_UI:
        app_ui_logic(app);
        break;
    case APP_MODE_DRAW:
        app_draw_logic(app);
        break;
    case APP_MODE_FLOAT:
        app_float_logic(app);
        break;
    default:
        break;
    }
    app_request_frame_if_changed(app);
}

bool app_at_rest(void *data)
{
    const APP_STATE *app = static_cast<const APP_STATE *>(data);
    // A dialog blinks its caret and fades its parts on its own; a stroke or a
    // drag goes on with a button held.
    return app->mode == APP_MODE_UI && qvgui_get_active_dialogs() == 0 && !app_screen_changed(app);
}

static void set_pointer(ALLEGRO_SYSTEM_MOUSE_CURSOR cursor)
{
    qvf_set_pointer_shape(qvf_display, cursor);
}

// Lifts the selected pixels of the face into the floating selection; the face
// itself stays as it is until the float is committed.
static void lift_selection(APP_STATE *app)
{
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    if (!face)
        return;
    app->float_target = face;
    if (app->float_background)
        al_destroy_bitmap(app->float_background);
    app->float_background = al_clone_bitmap(face);
    app->float_bitmap =
        al_create_bitmap(app->select_right - app->select_left, app->select_bottom - app->select_top);
    if (!app->float_bitmap)
        return; // the outline moves, the picture does not
    undo_store(app);
    qvf_refresh_menus();
    // Copied, not blended, so a float put down where it was lifted gives
    // back every pixel exactly.
    ALLEGRO_STATE state;
    app_begin_paint(&state, app->float_bitmap);
    al_clear_to_color(app_transparent());
    app_blend_copy();
    al_draw_bitmap(face, -app->select_left, -app->select_top, 0);
    app_end_paint(&state);
}

void app_canvas_press(APP_STATE *app)
{
    const int cx = app_pointer_canvas_x(app), cy = app_pointer_canvas_y(app);
    if (app->selection && app->float_left <= cx && cx < app->float_right && app->float_top <= cy &&
        cy < app->float_bottom) {
        set_pointer(ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE);
        if (!qvf_mouse_button[0])
            return; // the right button does nothing on a selection
        app->stroke_x = cx;
        app->stroke_y = cy;
        if (!app->float_bitmap)
            lift_selection(app);
        app->mode = APP_MODE_FLOAT;
        return;
    }
    set_pointer(ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT);
    for (int button = 0; button < 2; button++) {
        if (!qvf_mouse_button[button])
            continue;
        if (app->current_tool != APP_TOOL_SELECT) {
            undo_store(app);
            qvf_refresh_menus();
        }
        app->stroke_color = button == 0 ? app->left_color : app->right_color;
        app->stroke_x = app->stroke_last_x = cx;
        app->stroke_y = app->stroke_last_y = cy;
        app->corner_count = 0;
        app_unselect(app);
        app->area_done = false;
        app->replace_stroke = app->current_tool == APP_TOOL_FILL &&
                              (qvf_key[ALLEGRO_KEY_LSHIFT] || qvf_key[ALLEGRO_KEY_RSHIFT]);
        app->mode = APP_MODE_DRAW;
    }
}

void app_float_logic(APP_STATE *app)
{
    const int cx = app_pointer_canvas_x(app), cy = app_pointer_canvas_y(app);
    const int dx = cx - app->stroke_x, dy = cy - app->stroke_y;
    app->float_left += dx;
    app->float_right += dx;
    app->float_top += dy;
    app->float_bottom += dy;
    app->stroke_x = cx;
    app->stroke_y = cy;
    if (!qvf_mouse_button[0])
        app->mode = APP_MODE_UI;
}

void app_unselect(APP_STATE *app)
{
    if (app->float_bitmap) {
        if (app->float_background && app->float_target) {
            ALLEGRO_STATE state;
            app_begin_paint(&state, app->float_target);
            app_blend_copy();
            al_clear_to_color(app_transparent());
            al_draw_bitmap(app->float_background, 0, 0, 0);
            al_draw_filled_rectangle(app->select_left, app->select_top, app->select_right, app->select_bottom,
                                     app_transparent());
            app_end_paint(&state);
            app_draw_over(app->float_target, app->float_bitmap, app->float_left, app->float_top);
            undo_recovery_changed(); // the face changed without a snapshot of its own
        }
        al_destroy_bitmap(app->float_bitmap);
        app->float_bitmap = nullptr;
    }
    if (app->float_background) {
        al_destroy_bitmap(app->float_background);
        app->float_background = nullptr;
    }
    app->selection = false;
}
