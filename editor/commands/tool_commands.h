// The Tool menu's commands: each chooses its tool.
#pragma once

// Only named here; each procedure gets the application state through its void *data.
struct APP_STATE;

// The Tool menu's commands: `id` is unused, and `data` must point to the APP_STATE.
int ui_menu_proc_tool_pencil(int id, void *data);
int ui_menu_proc_tool_line(int id, void *data);
int ui_menu_proc_tool_fill(int id, void *data);
int ui_menu_proc_tool_rectangle(int id, void *data);
int ui_menu_proc_tool_filled_rectangle(int id, void *data);
int ui_menu_proc_tool_clear(int id, void *data);
int ui_menu_proc_tool_circle(int id, void *data);
int ui_menu_proc_tool_filled_circle(int id, void *data);
int ui_menu_proc_tool_select(int id, void *data);
