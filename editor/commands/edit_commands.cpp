// The Edit menu: Undo, Redo, Cut, Copy and Paste; and the selection keys,
// Delete and Escape.
#include "editor/app_state.h"
#include "editor/commands/edit_commands.h"
#include "editor/screen/canvas.h"
#include "editor/picture/avatar.h"
#include "editor/raster/paint.h"
#include "editor/picture/undo.h"
#include "qvf/menu.h"

#include <allegro5/allegro_primitives.h>

namespace {

APP_STATE *state(void *data)
{
    return static_cast<APP_STATE *>(data);
}

ALLEGRO_BITMAP *face_bitmap(const APP_STATE *app)
{
    return pello_avatar_face_bitmap(app->avatar, app->current_face);
}

void drop_clipboard(APP_STATE *app)
{
    if (app->clipboard)
        al_destroy_bitmap(app->clipboard);
    app->clipboard = nullptr;
}

// A new bitmap holding the part of `face` under the select rectangle
// (transparent where the rectangle reaches past the face); null when the
// rectangle is empty or the bitmap cannot be made.
ALLEGRO_BITMAP *copy_selected(const APP_STATE *app, ALLEGRO_BITMAP *face)
{
    const int w = app->select_right - app->select_left;
    const int h = app->select_bottom - app->select_top;
    if (w <= 0 || h <= 0)
        return nullptr;
    ALLEGRO_BITMAP *copy = al_create_bitmap(w, h);
    if (!copy)
        return nullptr;
    ALLEGRO_STATE saved;
    app_begin_paint(&saved, copy);
    al_clear_to_color(app_transparent());
    app_blend_copy();
    al_draw_bitmap(face, static_cast<float>(-app->select_left), static_cast<float>(-app->select_top), 0);
    app_end_paint(&saved);
    return copy;
}

// Clears the whole face, or only the select rectangle of it, to transparent.
void clear_face(const APP_STATE *app, ALLEGRO_BITMAP *face, bool whole)
{
    ALLEGRO_STATE saved;
    app_begin_paint(&saved, face);
    if (whole) {
        al_clear_to_color(app_transparent());
    } else {
        app_blend_copy();
        al_draw_filled_rectangle(static_cast<float>(app->select_left), static_cast<float>(app->select_top),
                                 static_cast<float>(app->select_right), static_cast<float>(app->select_bottom),
                                 app_transparent());
    }
    app_end_paint(&saved);
}

// Commits a lifted selection into its face first, so what follows works on
// the picture the user sees; the selection stays where the float was put.
void commit_float_keeping_selection(APP_STATE *app)
{
    if (!app->float_bitmap)
        return;
    const int left = app->float_left, top = app->float_top;
    const int right = app->float_right, bottom = app->float_bottom;
    app_unselect(app);
    app->select_left = app->float_left = left;
    app->select_top = app->float_top = top;
    app->select_right = app->float_right = right;
    app->select_bottom = app->float_bottom = bottom;
    app->selection = true;
}

}  // namespace

int ui_menu_proc_edit_undo(int, void *data)
{
    APP_STATE *app = state(data);
    app_unselect(app);
    undo_restore(app);
    qvf_refresh_menus();
    return 0;
}

int ui_menu_proc_edit_redo(int, void *data)
{
    APP_STATE *app = state(data);
    app_unselect(app);
    redo_restore(app);
    qvf_refresh_menus();
    return 0;
}

int ui_menu_proc_edit_cut(int, void *data)
{
    APP_STATE *app = state(data);
    ALLEGRO_BITMAP *face = face_bitmap(app);
    if (!face)
        return 0;
    commit_float_keeping_selection(app);
    drop_clipboard(app);
    app->clipboard = app->selection ? copy_selected(app, face) : al_clone_bitmap(face);
    if (app->clipboard) {
        // Cut changes the picture like any other command: it can be undone,
        // and the change counts as unsaved.
        undo_store(app);
        clear_face(app, face, !app->selection);
    }
    qvf_refresh_menus();
    return 0;
}

int ui_menu_proc_edit_copy(int, void *data)
{
    APP_STATE *app = state(data);
    ALLEGRO_BITMAP *face = face_bitmap(app);
    if (!face)
        return 0;
    drop_clipboard(app);
    if (app->float_bitmap)
        app->clipboard = al_clone_bitmap(app->float_bitmap); // the lifted picture, wherever it was put
    else
        app->clipboard = app->selection ? copy_selected(app, face) : al_clone_bitmap(face);
    qvf_refresh_menus();
    return 0;
}

int ui_menu_proc_edit_paste(int, void *data)
{
    APP_STATE *app = state(data);
    if (!app->clipboard)
        return 0;
    ALLEGRO_BITMAP *face = face_bitmap(app);
    if (!face)
        return 0;
    app_unselect(app);
    undo_store(app);
    // At the top left of the part of the face in view.
    app->float_left = app->view_x;
    app->float_top = app->view_y;
    app->float_right = app->view_x + al_get_bitmap_width(app->clipboard);
    app->float_bottom = app->view_y + al_get_bitmap_height(app->clipboard);
    app->selection = true;
    app->select_left = app->select_top = app->select_right = app->select_bottom = -1;
    app->float_background = al_clone_bitmap(face);
    app->float_bitmap = al_clone_bitmap(app->clipboard);
    app->float_target = face;
    if (!app->float_bitmap || !app->float_background) {
        app_unselect(app);
        app->selection = false;
    }
    qvf_refresh_menus();
    return 0;
}

int ui_menu_proc_edit_delete(int, void *data)
{
    APP_STATE *app = state(data);
    ALLEGRO_BITMAP *face = face_bitmap(app);
    if (!face || !app->selection)
        return 0;
    commit_float_keeping_selection(app);
    undo_store(app);
    clear_face(app, face, false);
    qvf_refresh_menus();
    return 0;
}

int ui_menu_proc_edit_deselect(int, void *data)
{
    app_unselect(state(data));
    return 0;
}
