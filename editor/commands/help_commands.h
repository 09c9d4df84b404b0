// The Help menu's commands: the manual and the about box.
#pragma once

struct APP_STATE;

int ui_menu_proc_help_manual(int id, void *data);
int ui_menu_proc_help_about(int id, void *data);
