// The Tool menu: choosing one of the nine drawing tools. A floating
// selection keeps floating.
#include "editor/app_state.h"
#include "editor/commands/tool_commands.h"
#include "qvf/menu.h"

namespace {

// Stores the tool, then refreshes the menus so the Tool menu's items are updated from the new
// current_tool.
int choose_tool(void *data, int tool)
{
    static_cast<APP_STATE *>(data)->current_tool = tool;
    qvf_refresh_menus();
    // Each command returns 0.
    return 0;
}

}  // namespace

// Each command ignores its item id: the procedure attached to the item decides which tool it
// chooses.
int ui_menu_proc_tool_pencil(int, void *data) { return choose_tool(data, APP_TOOL_PENCIL); }
int ui_menu_proc_tool_line(int, void *data) { return choose_tool(data, APP_TOOL_LINE); }
int ui_menu_proc_tool_fill(int, void *data) { return choose_tool(data, APP_TOOL_FILL); }
int ui_menu_proc_tool_rectangle(int, void *data) { return choose_tool(data, APP_TOOL_RECTANGLE); }
int ui_menu_proc_tool_filled_rectangle(int, void *data) { return choose_tool(data, APP_TOOL_FILLED_RECTANGLE); }
int ui_menu_proc_tool_clear(int, void *data) { return choose_tool(data, APP_TOOL_CLEAR); }
int ui_menu_proc_tool_circle(int, void *data) { return choose_tool(data, APP_TOOL_CIRCLE); }
int ui_menu_proc_tool_filled_circle(int, void *data) { return choose_tool(data, APP_TOOL_FILLED_CIRCLE); }
int ui_menu_proc_tool_select(int, void *data) { return choose_tool(data, APP_TOOL_SELECT); }
