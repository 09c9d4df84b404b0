// The File menu's commands: New, Open, Save, Save As, Edit Tags and Quit,
// with the unsaved-changes question that New, Open and Quit ask first. A
// command takes the menu item id (0 from a keyboard shortcut) and the
// APP_STATE as user data.
#pragma once

struct APP_STATE;

int ui_menu_proc_file_new(int id, void *data);
int ui_menu_proc_file_open(int id, void *data);
int ui_menu_proc_file_save(int id, void *data);
int ui_menu_proc_file_save_as(int id, void *data);
int ui_menu_proc_file_edit_tags(int id, void *data);
int ui_menu_proc_file_exit(int id, void *data);
// Quit from the window's close button: as File > Quit.
int ui_proc_try_exit(int id, void *data);
// Stores what was asked for (APP_UNSAVED_...) and shows the unsaved-changes
// question; true when the question had to be asked (there are unsaved
// changes), with the file an Open Recent entry is to open (copied). While
// the question is on screen it answers the request that showed it: a second
// request only brings it forward.
bool ui_ask_about_unsaved(APP_STATE *app, int action, const char *file = nullptr);
// Carries out the action the unsaved-changes question was asked for, once
// it has been answered with Save or Discard.
void finish_unsaved(APP_STATE *app);

// The open step of Open, after its file dialog: loads the avatar file `path`
// into the editor (dropping the current avatar and history). True when the
// avatar loaded; otherwise the editor is left without an avatar.
bool ui_open_avatar_file(APP_STATE *app, const char *path);

// Open Recent's entry for `path`: asks about unsaved changes first, as Open
// does, then opens the avatar.
void ui_open_recent_file(APP_STATE *app, const char *path);
