// The Edit menu's commands: Undo, Redo, Cut, Copy and Paste; and the
// selection's keys.
#pragma once

struct APP_STATE;

int ui_menu_proc_edit_undo(int id, void *data);
int ui_menu_proc_edit_redo(int id, void *data);
int ui_menu_proc_edit_cut(int id, void *data);
int ui_menu_proc_edit_copy(int id, void *data);
int ui_menu_proc_edit_paste(int id, void *data);
// Delete: clears the selected pixels to transparent, one undo step; a
// floating selection is put down first. Nothing without a selection.
int ui_menu_proc_edit_delete(int id, void *data);
// Escape: puts a floating selection down where it is, or drops the selection.
int ui_menu_proc_edit_deselect(int id, void *data);
