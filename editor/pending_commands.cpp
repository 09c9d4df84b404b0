// Placeholders for the commands, menus and undo history until those units
// land: each does nothing and reports that nothing happened.
#include "editor/commands.h"
#include "editor/app.h"
#include "editor/avatar.h"
#include "editor/undo.h"

// Nothing in this file writes these, so the counts stay 0.
int undo_states = 0;
int redo_states = 0;
char undo_fn[1024];

// Each undo and redo call does nothing and reports failure or that nothing is available, so
// callers find an empty history.
bool undo_store(APP_STATE *) { return false; }
bool undo_available(void) { return false; }
bool redo_available(void) { return false; }
void undo_reset(APP_STATE *) {}
void redo_reset(void) {}
bool undo_restore(APP_STATE *) { return false; }
bool redo_restore(APP_STATE *) { return false; }

// Reports success while building nothing, so a caller that stops on false goes on.
bool app_setup_menus(APP_STATE *) { return true; }
void ui_load_config(APP_STATE *) {}
void ui_save_config(APP_STATE *) {}
void finish_unsaved(APP_STATE *) {}
// Like every command procedure here, it ignores its arguments and returns 0.
int ui_proc_try_exit(int, void *) { return 0; }

// The menu update callbacks change nothing and return 0.
int ui_update_menu(ALLEGRO_MENU *, int, void *) { return 0; }
int ui_update_menu_undo(ALLEGRO_MENU *, int, void *) { return 0; }
int ui_update_menu_redo(ALLEGRO_MENU *, int, void *) { return 0; }
int ui_update_menu_paste(ALLEGRO_MENU *, int, void *) { return 0; }
int ui_update_menu_tool(ALLEGRO_MENU *, int, void *) { return 0; }

// New, reduced to what start-up needs: a blank avatar to draw on.
int ui_menu_proc_file_new(int, void *data)
{
    // data must be the APP_STATE given with the command, because it is dereferenced without a
    // check.
    APP_STATE *app = static_cast<APP_STATE *>(data);
    // An avatar that already exists is kept, so a second New changes nothing; if
    // pello_create_blank_avatar returns null, the field stays null.
    if (!app->avatar)
        app->avatar = pello_create_blank_avatar();
    return 0;
}

// Defines a command procedure of the shared (int, void *) shape that ignores both arguments and
// returns 0, as ui_menu_proc_file_new does.
#define PENDING_COMMAND(name) \
    int name(int, void *) { return 0; }
PENDING_COMMAND(ui_menu_proc_file_open)
PENDING_COMMAND(ui_menu_proc_file_save)
PENDING_COMMAND(ui_menu_proc_file_save_as)
PENDING_COMMAND(ui_menu_proc_file_edit_tags)
PENDING_COMMAND(ui_menu_proc_file_exit)
PENDING_COMMAND(ui_menu_proc_edit_undo)
PENDING_COMMAND(ui_menu_proc_edit_redo)
PENDING_COMMAND(ui_menu_proc_edit_cut)
PENDING_COMMAND(ui_menu_proc_edit_copy)
PENDING_COMMAND(ui_menu_proc_edit_paste)
PENDING_COMMAND(ui_menu_proc_tool_pencil)
PENDING_COMMAND(ui_menu_proc_tool_line)
PENDING_COMMAND(ui_menu_proc_tool_fill)
PENDING_COMMAND(ui_menu_proc_tool_rectangle)
PENDING_COMMAND(ui_menu_proc_tool_filled_rectangle)
PENDING_COMMAND(ui_menu_proc_tool_clear)
PENDING_COMMAND(ui_menu_proc_tool_circle)
PENDING_COMMAND(ui_menu_proc_tool_filled_circle)
PENDING_COMMAND(ui_menu_proc_tool_select)
PENDING_COMMAND(ui_menu_proc_image_mirror)
PENDING_COMMAND(ui_menu_proc_image_flip)
PENDING_COMMAND(ui_menu_proc_image_turn_cw)
PENDING_COMMAND(ui_menu_proc_image_turn_ccw)
PENDING_COMMAND(ui_menu_proc_image_shift_up)
PENDING_COMMAND(ui_menu_proc_image_shift_down)
PENDING_COMMAND(ui_menu_proc_image_shift_left)
PENDING_COMMAND(ui_menu_proc_image_shift_right)
PENDING_COMMAND(ui_menu_proc_image_load)
PENDING_COMMAND(ui_menu_proc_help_manual)
PENDING_COMMAND(ui_menu_proc_help_about)
