// The editor's commands, the menu bar that runs them, and the editor's
// configuration keys. A command takes the menu item id (0 from a keyboard
// shortcut) and the APP_STATE as user data.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>

struct APP_STATE;

bool app_setup_menus(APP_STATE *app);
void ui_load_config(APP_STATE *app);
void ui_save_config(APP_STATE *app);
void finish_unsaved(APP_STATE *app);
int ui_proc_try_exit(int id, void *data);

int ui_update_menu(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_undo(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_redo(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_paste(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_tool(ALLEGRO_MENU *menu, int id, void *data);

int ui_menu_proc_file_new(int id, void *data);
int ui_menu_proc_file_open(int id, void *data);
int ui_menu_proc_file_save(int id, void *data);
int ui_menu_proc_file_save_as(int id, void *data);
int ui_menu_proc_file_edit_tags(int id, void *data);
int ui_menu_proc_file_exit(int id, void *data);
int ui_menu_proc_edit_undo(int id, void *data);
int ui_menu_proc_edit_redo(int id, void *data);
int ui_menu_proc_edit_cut(int id, void *data);
int ui_menu_proc_edit_copy(int id, void *data);
int ui_menu_proc_edit_paste(int id, void *data);
int ui_menu_proc_tool_pencil(int id, void *data);
int ui_menu_proc_tool_line(int id, void *data);
int ui_menu_proc_tool_fill(int id, void *data);
int ui_menu_proc_tool_rectangle(int id, void *data);
int ui_menu_proc_tool_filled_rectangle(int id, void *data);
int ui_menu_proc_tool_clear(int id, void *data);
int ui_menu_proc_tool_circle(int id, void *data);
int ui_menu_proc_tool_filled_circle(int id, void *data);
int ui_menu_proc_tool_select(int id, void *data);
int ui_menu_proc_image_mirror(int id, void *data);
int ui_menu_proc_image_flip(int id, void *data);
int ui_menu_proc_image_turn_cw(int id, void *data);
int ui_menu_proc_image_turn_ccw(int id, void *data);
int ui_menu_proc_image_shift_up(int id, void *data);
int ui_menu_proc_image_shift_down(int id, void *data);
int ui_menu_proc_image_shift_left(int id, void *data);
int ui_menu_proc_image_shift_right(int id, void *data);
int ui_menu_proc_image_load(int id, void *data);
int ui_menu_proc_help_manual(int id, void *data);
int ui_menu_proc_help_about(int id, void *data);

// The open step of Open, after its file dialog: loads the avatar file `path`
// into the editor (dropping the current avatar and history). True when the
// avatar loaded; otherwise the editor is left without an avatar.
bool ui_open_avatar_file(APP_STATE *app, const char *path);
