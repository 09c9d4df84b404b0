// The editor's menu bar and the update procedures that enable, disable and
// check its items.
#include "editor/app_state.h"
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/help_commands.h"
#include "editor/commands/image_commands.h"
#include "editor/commands/menus.h"
#include "editor/commands/tool_commands.h"
#include "editor/commands/view_commands.h"
#include "editor/start/recent_files.h"
#include "editor/picture/undo.h"
#include "qvf/menu.h"

#include <allegro5/allegro_native_dialog.h>

namespace {

// Short name for the disabled flag in the menu tables below; an item starting with it stays greyed
// until its update procedure enables it.
const int DISABLED = ALLEGRO_MENU_ITEM_DISABLED;

// One item of a menu table; a null caption adds a separator, `flags` is the item's starting state,
// `command` runs when it is chosen, and `update` is handed to qvf_add_menu_item with the item and
// sets its flags (as the ui_update_menu procedures below do).
struct MENU_ROW {
    const char *caption; // null for a separator
    int flags;
    QVF_MENU_PROC command;
    QVF_MENU_UPDATE_PROC update;
};

// Adds the rows in table order, always without a submenu; items that open a submenu are added one
// by one with qvf_add_menu_item instead.
void add_rows(ALLEGRO_MENU *menu, const MENU_ROW *rows, int count)
{
    for (int i = 0; i < count; i++)
        qvf_add_menu_item(menu, rows[i].caption, rows[i].flags, nullptr, rows[i].command, rows[i].update);
}

// 0 when the condition holds, else DISABLED; 0 sets no flag at all, so this suits plain items and
// not checkboxes, whose check it would drop.
int enabled_if(bool condition)
{
    return condition ? 0 : DISABLED;
}

APP_STATE *state(void *data)
{
    return static_cast<APP_STATE *>(data);
}

}  // namespace

// Creates every menu, fills them and hangs the submenus on their parents, so the submenus must
// exist before the items that open them are added. False when any menu cannot be created; true
// once the Open Recent list has been filled by app_update_recent_menu.
bool app_setup_menus(APP_STATE *app)
{
    app->file_menu = al_create_menu();
    app->help_menu = al_create_menu();
    app->edit_menu = al_create_menu();
    app->tool_menu = al_create_menu();
    app->shift_menu = al_create_menu();
    app->turn_menu = al_create_menu();
    app->image_menu = al_create_menu();
    app->recent_menu = al_create_menu();
    app->view_menu = al_create_menu();
    app->menu_bar = al_create_menu();
    // Checked before any item is added, so a failure leaves every created menu empty.
    if (!app->file_menu || !app->help_menu || !app->edit_menu || !app->tool_menu || !app->shift_menu ||
        !app->turn_menu || !app->image_menu || !app->recent_menu || !app->view_menu || !app->menu_bar)
        return false;

    // Each item shows its key after a tab, which GTK lays out as a column.
    static const MENU_ROW file_rows[] = {
        {"&New\tCtrl+N", 0, ui_menu_proc_file_new, nullptr},
        {"&Open\tCtrl+O", 0, ui_menu_proc_file_open, nullptr},
    };
    // The element count of the table, so a row added to it needs no count changed here.
    add_rows(app->file_menu, file_rows, sizeof file_rows / sizeof file_rows[0]);
    // The Open Recent submenu sits between Open and Save.
    qvf_add_menu_item(app->file_menu, "Open &Recent", 0, app->recent_menu, nullptr, nullptr);
    // Save, Save As and Edit Tags start disabled; ui_update_menu enables them once there is an
    // avatar.
    static const MENU_ROW more_file_rows[] = {
        {"&Save\tCtrl+S", DISABLED, ui_menu_proc_file_save, ui_update_menu},
        {"Save &As\tCtrl+Shift+S", DISABLED, ui_menu_proc_file_save_as, ui_update_menu},
        {nullptr, 0, nullptr, nullptr},
        {"Edit &Tags", DISABLED, ui_menu_proc_file_edit_tags, ui_update_menu},
        {nullptr, 0, nullptr, nullptr},
        {nullptr, 0, nullptr, nullptr},
        {"&Quit\tCtrl+Q", 0, ui_menu_proc_file_exit, nullptr},
    };
    add_rows(app->file_menu, more_file_rows, sizeof more_file_rows / sizeof more_file_rows[0]);
    // The recent files go above Clear List as they come (app_update_recent_menu).
    qvf_add_menu_item(app->recent_menu, "&Clear List", DISABLED, nullptr, ui_menu_proc_file_clear_recent,
                      ui_update_menu_clear_recent);

    // No update procedure, so Manual and About are enabled even with no avatar open.
    static const MENU_ROW help_rows[] = {
        {"&Manual\tF1", 0, ui_menu_proc_help_manual, nullptr},
        {"&About", 0, ui_menu_proc_help_about, nullptr},
    };
    add_rows(app->help_menu, help_rows, sizeof help_rows / sizeof help_rows[0]);

    // Undo and Redo also need history (undo_available, redo_available) and Paste needs a
    // clipboard; Cut and Copy need only an avatar.
    static const MENU_ROW edit_rows[] = {
        {"&Undo\tCtrl+Z", DISABLED, ui_menu_proc_edit_undo, ui_update_menu_undo},
        {"&Redo\tCtrl+Y", DISABLED, ui_menu_proc_edit_redo, ui_update_menu_redo},
        {nullptr, 0, nullptr, nullptr},
        {"C&ut\tCtrl+X", DISABLED, ui_menu_proc_edit_cut, ui_update_menu},
        {"&Copy\tCtrl+C", DISABLED, ui_menu_proc_edit_copy, ui_update_menu},
        {"&Paste\tCtrl+V", DISABLED, ui_menu_proc_edit_paste, ui_update_menu_paste},
    };
    add_rows(app->edit_menu, edit_rows, sizeof edit_rows / sizeof edit_rows[0]);

    // The drawing aids, in the order of their table; the ids go into
    // view_menu_item.
    for (int i = 0; i < app_view_aid_count; i++)
        app->view_menu_item[i] =
            qvf_add_menu_item(app->view_menu, app_view_aids[i].caption, app->*app_view_aids[i].on ? ALLEGRO_MENU_ITEM_CHECKED : ALLEGRO_MENU_ITEM_CHECKBOX,
                              nullptr, ui_menu_proc_view_aid, ui_update_menu_view_aid);

    // In tool number order: the ids go into tool_menu_item.
    static const MENU_ROW tool_rows[APP_TOOL_COUNT] = {
        {"Pencil\t1", ALLEGRO_MENU_ITEM_CHECKED, ui_menu_proc_tool_pencil, ui_update_menu_tool},
        {"Line\t2", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_line, ui_update_menu_tool},
        {"Fill\t3", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_fill, ui_update_menu_tool},
        {"Rectangle\t4", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_rectangle, ui_update_menu_tool},
        {"Filled Rectangle\t5", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_filled_rectangle, ui_update_menu_tool},
        {"Clear\t6", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_clear, ui_update_menu_tool},
        {"Circle\t7", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_circle, ui_update_menu_tool},
        {"Filled Circle\t8", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_filled_circle, ui_update_menu_tool},
        {"Select\t9", ALLEGRO_MENU_ITEM_CHECKBOX, ui_menu_proc_tool_select, ui_update_menu_tool},
    };
    // The table index is the tool number, so tool_menu_item[tool] holds that tool's id and
    // ui_update_menu_tool can map an id back to its tool.
    for (int tool = 0; tool < APP_TOOL_COUNT; tool++) {
        const MENU_ROW &row = tool_rows[tool];
        app->tool_menu_item[tool] =
            qvf_add_menu_item(app->tool_menu, row.caption, row.flags, nullptr, row.command, row.update);
    }

    // Each shift item is disabled until there is an avatar, but the Shift item that opens them is
    // not.
    static const MENU_ROW shift_rows[] = {
        {"Shift &Up\tW", DISABLED, ui_menu_proc_image_shift_up, ui_update_menu},
        {"Shift &Down\tS", DISABLED, ui_menu_proc_image_shift_down, ui_update_menu},
        {"Shift &Left\tA", DISABLED, ui_menu_proc_image_shift_left, ui_update_menu},
        {"Shift &Right\tD", DISABLED, ui_menu_proc_image_shift_right, ui_update_menu},
    };
    add_rows(app->shift_menu, shift_rows, sizeof shift_rows / sizeof shift_rows[0]);

    static const MENU_ROW turn_rows[] = {
        {"&Clockwise\tCtrl+Right", DISABLED, ui_menu_proc_image_turn_cw, ui_update_menu},
        {"C&ounter-Clockwise\tCtrl+Left", DISABLED, ui_menu_proc_image_turn_ccw, ui_update_menu},
    };
    add_rows(app->turn_menu, turn_rows, sizeof turn_rows / sizeof turn_rows[0]);

    // Mirror and Flip go straight on the Image menu; Turn and Shift open their submenus.
    qvf_add_menu_item(app->image_menu, "&Mirror\tH", DISABLED, nullptr, ui_menu_proc_image_mirror, ui_update_menu);
    qvf_add_menu_item(app->image_menu, "&Flip\tV", DISABLED, nullptr, ui_menu_proc_image_flip, ui_update_menu);
    qvf_add_menu_item(app->image_menu, nullptr, 0, nullptr, nullptr, nullptr);
    // Usable like the commands inside it: enabled whenever there is an avatar.
    qvf_add_menu_item(app->image_menu, "Turn", DISABLED, app->turn_menu, nullptr, ui_update_menu);
    qvf_add_menu_item(app->image_menu, nullptr, 0, nullptr, nullptr, nullptr);
    // Flags 0 and no update procedure: Shift stays enabled without an avatar, unlike Turn, and
    // only its items grey out.
    qvf_add_menu_item(app->image_menu, "Shift", 0, app->shift_menu, nullptr, nullptr);
    qvf_add_menu_item(app->image_menu, nullptr, 0, nullptr, nullptr, nullptr);
    qvf_add_menu_item(app->image_menu, "Load &Image\tCtrl+L", DISABLED, nullptr, ui_menu_proc_image_load,
                      ui_update_menu);

    // The menu bar shows File, Edit, View, Tool, Image, Help in this order, whatever the order the
    // menus were created in.
    qvf_add_menu_item(app->menu_bar, "&File", 0, app->file_menu, nullptr, nullptr);
    qvf_add_menu_item(app->menu_bar, "&Edit", 0, app->edit_menu, nullptr, nullptr);
    qvf_add_menu_item(app->menu_bar, "&View", 0, app->view_menu, nullptr, nullptr);
    qvf_add_menu_item(app->menu_bar, "&Tool", 0, app->tool_menu, nullptr, nullptr);
    qvf_add_menu_item(app->menu_bar, "&Image", 0, app->image_menu, nullptr, nullptr);
    qvf_add_menu_item(app->menu_bar, "&Help", 0, app->help_menu, nullptr, nullptr);

    // Last, so the ids above stay as they were: one id for each place of
    // Open Recent, its item shown only while the list is that long.
    for (int i = 0; i < APP_RECENT_MAX; i++) {
        // Each place is added with a placeholder caption just to get its id, then removed at once;
        // recent_menu_item keeps the id for app_update_recent_menu.
        app->recent_menu_item[i] =
            qvf_add_menu_item(app->recent_menu, "-", 0, nullptr, ui_menu_proc_file_open_recent, nullptr);
        al_remove_menu_item(app->recent_menu, app->recent_menu_item[i]);
    }
    // Matches the menu as the loop leaves it: none of the recent places is in it.
    app->recent_items_shown = 0;
    app_update_recent_menu(app);
    return true;
}

// Update procedure for items that need only an avatar: enabled when app->avatar is set, disabled
// otherwise.
int ui_update_menu(ALLEGRO_MENU *menu, int id, void *data)
{
    qvf_set_menu_item_flags(menu, id, enabled_if(state(data)->avatar));
    return 0;
}

// Both conditions must hold: with an avatar but an empty undo history, Undo stays disabled.
int ui_update_menu_undo(ALLEGRO_MENU *menu, int id, void *data)
{
    qvf_set_menu_item_flags(menu, id, enabled_if(state(data)->avatar && undo_available()));
    return 0;
}

int ui_update_menu_redo(ALLEGRO_MENU *menu, int id, void *data)
{
    qvf_set_menu_item_flags(menu, id, enabled_if(state(data)->avatar && redo_available()));
    return 0;
}

// Enabled only when there is an avatar and a non-null clipboard.
int ui_update_menu_paste(ALLEGRO_MENU *menu, int id, void *data)
{
    qvf_set_menu_item_flags(menu, id, enabled_if(state(data)->avatar && state(data)->clipboard));
    return 0;
}

// Looks the id up in tool_menu_item to find its tool; for example with current_tool 2 the Fill
// item gets CHECKED and every other tool item 0. An id not in the table leaves the item untouched.
int ui_update_menu_tool(ALLEGRO_MENU *menu, int id, void *data)
{
    APP_STATE *app = state(data);
    for (int tool = 0; tool < APP_TOOL_COUNT; tool++) {
        if (app->tool_menu_item[tool] == id) {
            qvf_set_menu_item_flags(menu, id, tool == app->current_tool ? ALLEGRO_MENU_ITEM_CHECKED : 0);
            break;
        }
    }
    // Every update procedure here returns 0 whatever flags it set.
    return 0;
}
