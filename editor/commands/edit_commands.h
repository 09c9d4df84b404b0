// The Edit menu's commands: Undo, Redo, Cut, Copy and Paste.
#pragma once

struct APP_STATE;

int ui_menu_proc_edit_undo(int id, void *data);
int ui_menu_proc_edit_redo(int id, void *data);
int ui_menu_proc_edit_cut(int id, void *data);
int ui_menu_proc_edit_copy(int id, void *data);
int ui_menu_proc_edit_paste(int id, void *data);
