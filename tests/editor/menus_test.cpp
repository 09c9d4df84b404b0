// The editor's menu bar: its items in order with their ids, flags, commands
// and update procedures, and the states the update procedures give them.
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/help_commands.h"
#include "editor/commands/image_commands.h"
#include "editor/commands/menus.h"
#include "editor/commands/tool_commands.h"
#include "editor/commands/view_commands.h"
#include "editor/screen/input.h"
#include "editor/start/recent_files.h"
#include "tests/editor/command_fixture.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

// Short names for the Allegro item flags, so the tables below read like the menus; they are
// compared with the flags read back after the check box bit is masked off.
const int DISABLED = ALLEGRO_MENU_ITEM_DISABLED;
const int CHECKED = ALLEGRO_MENU_ITEM_CHECKED;

// One item of the editor's menus as the test expects to find it; the rows together describe the
// whole tree, and their order fixes the ids.
struct Row {
    // A pointer to the APP_STATE member holding the item's menu, so the same table works for the
    // fixture's app through app->*menu.
    ALLEGRO_MENU *APP_STATE::*menu;
    const char *caption;  // null: a separator
    int flags;            // as created, without the check box bit
    QVF_MENU_PROC command;
    QVF_MENU_UPDATE_PROC update;
};

// Items in the order they are added; ids are given out in this order.
const std::vector<Row> &menu_rows()
{
    // Built once and kept; each menu's rows must lie together, because the tree test restarts its
    // position count whenever the menu changes. Only captioned rows take ids: "&New" is 1, "&Open"
    // 2, "Open &Recent" 3, "&Save" 4, "Save &As" 5, and after the separator "Edit &Tags" is 6.
    static const std::vector<Row> rows = {
        {&APP_STATE::file_menu, "&New\tCtrl+N", 0, ui_menu_proc_file_new, nullptr},
        {&APP_STATE::file_menu, "&Open\tCtrl+O", 0, ui_menu_proc_file_open, nullptr},
        {&APP_STATE::file_menu, "Open &Recent", 0, nullptr, nullptr},
        {&APP_STATE::file_menu, "&Save\tCtrl+S", DISABLED, ui_menu_proc_file_save, ui_update_menu},
        {&APP_STATE::file_menu, "Save &As\tCtrl+Shift+S", DISABLED, ui_menu_proc_file_save_as, ui_update_menu},
        {&APP_STATE::file_menu, nullptr, 0, nullptr, nullptr},
        {&APP_STATE::file_menu, "Edit &Tags", DISABLED, ui_menu_proc_file_edit_tags, ui_update_menu},
        {&APP_STATE::file_menu, nullptr, 0, nullptr, nullptr},
        {&APP_STATE::file_menu, nullptr, 0, nullptr, nullptr},
        {&APP_STATE::file_menu, "&Quit\tCtrl+Q", 0, ui_menu_proc_file_exit, nullptr},
        // With no recent files, Open Recent holds Clear List alone.
        {&APP_STATE::recent_menu, "&Clear List", DISABLED, ui_menu_proc_file_clear_recent,
         ui_update_menu_clear_recent},
        {&APP_STATE::help_menu, "&Manual\tF1", 0, ui_menu_proc_help_manual, nullptr},
        {&APP_STATE::help_menu, "&About", 0, ui_menu_proc_help_about, nullptr},
        {&APP_STATE::edit_menu, "&Undo\tCtrl+Z", DISABLED, ui_menu_proc_edit_undo, ui_update_menu_undo},
        {&APP_STATE::edit_menu, "&Redo\tCtrl+Y", DISABLED, ui_menu_proc_edit_redo, ui_update_menu_redo},
        {&APP_STATE::edit_menu, nullptr, 0, nullptr, nullptr},
        {&APP_STATE::edit_menu, "C&ut\tCtrl+X", DISABLED, ui_menu_proc_edit_cut, ui_update_menu},
        {&APP_STATE::edit_menu, "&Copy\tCtrl+C", DISABLED, ui_menu_proc_edit_copy, ui_update_menu},
        {&APP_STATE::edit_menu, "&Paste\tCtrl+V", DISABLED, ui_menu_proc_edit_paste, ui_update_menu_paste},
        {&APP_STATE::view_menu, "&Grid\tG", 0, ui_menu_proc_view_aid, ui_update_menu_view_aid},
        {&APP_STATE::view_menu, "&Mirror Drawing\tM", 0, ui_menu_proc_view_aid, ui_update_menu_view_aid},
        {&APP_STATE::view_menu, "&Onion Skin\tO", 0, ui_menu_proc_view_aid, ui_update_menu_view_aid},
        {&APP_STATE::view_menu, "&Pixel-Perfect Pencil\tP", 0, ui_menu_proc_view_aid, ui_update_menu_view_aid},
        {&APP_STATE::tool_menu, "Pencil\t1", CHECKED, ui_menu_proc_tool_pencil, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Line\t2", 0, ui_menu_proc_tool_line, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Fill\t3", 0, ui_menu_proc_tool_fill, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Rectangle\t4", 0, ui_menu_proc_tool_rectangle, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Filled Rectangle\t5", 0, ui_menu_proc_tool_filled_rectangle, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Clear\t6", 0, ui_menu_proc_tool_clear, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Circle\t7", 0, ui_menu_proc_tool_circle, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Filled Circle\t8", 0, ui_menu_proc_tool_filled_circle, ui_update_menu_tool},
        {&APP_STATE::tool_menu, "Select\t9", 0, ui_menu_proc_tool_select, ui_update_menu_tool},
        {&APP_STATE::shift_menu, "Shift &Up\tW", DISABLED, ui_menu_proc_image_shift_up, ui_update_menu},
        {&APP_STATE::shift_menu, "Shift &Down\tS", DISABLED, ui_menu_proc_image_shift_down, ui_update_menu},
        {&APP_STATE::shift_menu, "Shift &Left\tA", DISABLED, ui_menu_proc_image_shift_left, ui_update_menu},
        {&APP_STATE::shift_menu, "Shift &Right\tD", DISABLED, ui_menu_proc_image_shift_right, ui_update_menu},
        {&APP_STATE::turn_menu, "&Clockwise\tCtrl+Right", DISABLED, ui_menu_proc_image_turn_cw, ui_update_menu},
        {&APP_STATE::turn_menu, "C&ounter-Clockwise\tCtrl+Left", DISABLED, ui_menu_proc_image_turn_ccw,
         ui_update_menu},
        {&APP_STATE::image_menu, "&Mirror\tH", DISABLED, ui_menu_proc_image_mirror, ui_update_menu},
        {&APP_STATE::image_menu, "&Flip\tV", DISABLED, ui_menu_proc_image_flip, ui_update_menu},
        {&APP_STATE::image_menu, nullptr, 0, nullptr, nullptr},
        {&APP_STATE::image_menu, "Turn", DISABLED, nullptr, ui_update_menu},
        {&APP_STATE::image_menu, nullptr, 0, nullptr, nullptr},
        {&APP_STATE::image_menu, "Shift", 0, nullptr, nullptr},
        {&APP_STATE::image_menu, nullptr, 0, nullptr, nullptr},
        {&APP_STATE::image_menu, "Load &Image\tCtrl+L", DISABLED, ui_menu_proc_image_load, ui_update_menu},
        {&APP_STATE::menu_bar, "&File", 0, nullptr, nullptr},
        {&APP_STATE::menu_bar, "&Edit", 0, nullptr, nullptr},
        {&APP_STATE::menu_bar, "&View", 0, nullptr, nullptr},
        {&APP_STATE::menu_bar, "&Tool", 0, nullptr, nullptr},
        {&APP_STATE::menu_bar, "&Image", 0, nullptr, nullptr},
        {&APP_STATE::menu_bar, "&Help", 0, nullptr, nullptr},
    };
    return rows;
}

// Builds the real menus on top of the command fixture's app, so the qvf_menu tables that id_of and
// flags read describe this app.
class Menus : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Every test needs the menus; without them qvf_menu and the flags read through it would be
        // empty.
        ASSERT_TRUE(app_setup_menus(app));
    }

    // The id of the item with this caption, its key left out (the first
    // one, in add order).
    int id_of(const char *caption) const
    {
        // Counts ids the way the tree test does: from 1, advancing only on rows with a caption, so
        // separators take none.
        int id = 1;
        for (const Row &row : menu_rows()) {
            // Compares only the part before the tab: "&Save\tCtrl+S" matches "&Save", while a
            // caption with no tab, such as "Open &Recent", is compared whole.
            if (row.caption && std::string(row.caption).substr(0, std::string(row.caption).find('\t')) == caption)
                return id;
            if (row.caption)
                id++;
        }
        // -1 when no row has that caption.
        return -1;
    }

    int flags(const char *caption) const
    {
        const int id = id_of(caption);
        // A positive position makes Allegro look the item up by id; the check box bit is masked
        // off so that tool items, made as check boxes, compare equal to 0 or CHECKED like the
        // others.
        return al_get_menu_item_flags(qvf_menu[id], id) & ~ALLEGRO_MENU_ITEM_CHECKBOX;
    }

    // One editor frame as far as the menus go: ask for a refresh, then run the update procedures
    // with this app.
    void tick()
    {
        qvf_refresh_menus();
        qvf_update_menus(app);
    }
};

// Walks the table beside the built tree, checking each item's place, caption, flags, id and
// procedures, and ends with the ids reserved for recent files.
TEST_F(Menus, TreeHoldsEveryItemInOrderWithItsIdFlagsAndProcedures)
{
    int id = 1;
    int index = 0;
    ALLEGRO_MENU *current = nullptr;
    for (const Row &row : menu_rows()) {
        // Resolves the row's member pointer against the fixture's app.
        ALLEGRO_MENU *menu = app->*row.menu;
        ASSERT_NE(menu, nullptr);
        // A new menu starts its positions again at 0.
        if (menu != current) {
            current = menu;
            index = 0;
        }
        const int pos = -index;  // zero or negative: by position
        const char *caption = al_get_menu_item_caption(menu, pos);
        // A separator has no caption; it takes a position in its menu but no id, so only index
        // advances.
        if (!row.caption) {
            EXPECT_EQ(caption, nullptr) << "separator " << index;
            index++;
            continue;
        }
        ASSERT_NE(caption, nullptr) << row.caption;
        EXPECT_STREQ(caption, row.caption);
        EXPECT_EQ(al_get_menu_item_flags(menu, pos) & ~ALLEGRO_MENU_ITEM_CHECKBOX, row.flags) << row.caption;
        EXPECT_EQ(qvf_menu[id], menu) << row.caption;
        EXPECT_EQ(qvf_menu_proc[id], row.command) << row.caption;
        EXPECT_EQ(qvf_menu_update_proc[id], row.update) << row.caption;
        ALLEGRO_MENU *found = nullptr;
        int found_index = -1;
        // Finding the id from the bar proves the item hangs in the tree under that menu, at the
        // same position the table gives it.
        ASSERT_TRUE(al_find_menu_item(app->menu_bar, static_cast<uint16_t>(id), &found, &found_index))
            << row.caption;
        EXPECT_EQ(found, menu);
        EXPECT_EQ(found_index, index) << row.caption << " has id " << id;
        // Positions restart per menu, so on the Tool menu index is the tool's number: Pencil 0
        // through Select 8.
        if (app->*row.menu == app->tool_menu) {
            EXPECT_TRUE(al_get_menu_item_flags(menu, pos) & ALLEGRO_MENU_ITEM_CHECKBOX) << row.caption;
            EXPECT_EQ(app->tool_menu_item[index], id) << row.caption;
        }
        // Likewise view_menu_item maps each drawing aid's number to its item id.
        if (app->*row.menu == app->view_menu) {
            EXPECT_EQ(app->view_menu_item[index], id) << row.caption;
        }
        id++;
        index++;
    }
    // Then one id for each place of Open Recent, not shown while the list is
    // empty.
    for (int i = 0; i < APP_RECENT_MAX; i++) {
        // The ids left after the table go to the recent-file places, in order; each runs the
        // open-recent command but is not in the tree while the list is empty.
        EXPECT_EQ(app->recent_menu_item[i], id) << i;
        EXPECT_EQ(qvf_menu_proc[id], ui_menu_proc_file_open_recent) << i;
        ALLEGRO_MENU *found = nullptr;
        int found_index = -1;
        EXPECT_FALSE(al_find_menu_item(app->menu_bar, static_cast<uint16_t>(id), &found, &found_index)) << i;
        id++;
    }
    // The framework's next free id sits just past the last recent-file id.
    EXPECT_EQ(qvf_current_menu_id, id);
}

TEST_F(Menus, UpdatesFollowTheAvatarHistoryAndClipboard)
{
    // The update procedures have not run yet, so Save still has the flags it was created with.
    EXPECT_EQ(flags("&Save"), DISABLED) << "created disabled, unchanged until the first refresh";
    tick();
    struct {
        const char *caption;
        int flags;
    } fresh[] = {
        {"&New", 0}, {"&Save", 0}, {"Save &As", 0}, {"Edit &Tags", 0}, {"&Undo", DISABLED},
        {"&Redo", DISABLED}, {"C&ut", 0}, {"&Copy", 0}, {"&Paste", DISABLED}, {"Pencil", CHECKED},
        {"Line", 0}, {"Shift &Left", 0}, {"&Clockwise", 0}, {"C&ounter-Clockwise", 0}, {"&Mirror", 0},
        {"Turn", 0}, {"Shift", 0}, {"Load &Image", 0},
    };
    for (const auto &c : fresh)
        EXPECT_EQ(flags(c.caption), c.flags) << c.caption;

    // Storing an undo state enables Undo, and copying fills the clipboard, which enables Paste at
    // the next tick.
    ASSERT_TRUE(undo_store(app));
    ui_menu_proc_edit_copy(0, app);
    tick();
    EXPECT_EQ(flags("&Undo"), 0);
    EXPECT_EQ(flags("&Paste"), 0);
    // Undoing the only state disables Undo and makes Redo available.
    ui_menu_proc_edit_undo(0, app);
    tick();
    EXPECT_EQ(flags("&Undo"), DISABLED);
    EXPECT_EQ(flags("&Redo"), 0);
}

// Undo history and clipboard are set up first, yet the table below expects Undo and Paste disabled
// once the open has failed.
TEST_F(Menus, AfterAFailedOpenOnlyTheCommandsThatNeedNoAvatarStayEnabled)
{
    ui_menu_proc_edit_copy(0, app);
    ASSERT_TRUE(undo_store(app));
    app->modified = 0;
    ASSERT_TRUE(test_write_file(file("broken.png"), "not an image"));
    // The queued path is what the faked open dialog hands back.
    fake_file_answers.push_back(file("broken.png"));
    ui_menu_proc_file_open(0, app);
    // The failed open leaves the app without an avatar.
    ASSERT_EQ(app->avatar, nullptr);
    tick();
    struct {
        const char *caption;
        int flags;
    } after[] = {
        {"&New", 0}, {"&Open", 0}, {"&Quit", 0}, {"&Manual", 0}, {"&About", 0},
        {"&Save", DISABLED}, {"Save &As", DISABLED}, {"Edit &Tags", DISABLED}, {"&Undo", DISABLED},
        {"&Redo", DISABLED}, {"C&ut", DISABLED}, {"&Copy", DISABLED}, {"&Paste", DISABLED},
        {"Pencil", CHECKED}, {"Select", 0}, {"Shift &Up", DISABLED}, {"&Clockwise", DISABLED},
        {"&Mirror", DISABLED}, {"&Flip", DISABLED}, {"Turn", DISABLED}, {"Shift", 0},
        {"Load &Image", DISABLED},
    };
    // Shift stays enabled while its items are disabled: its row has no update procedure, so it
    // keeps its created flags of 0, whereas Turn has one and becomes DISABLED.
    for (const auto &c : after)
        EXPECT_EQ(flags(c.caption), c.flags) << c.caption;

    // Without an avatar the commands that need one do nothing.
    for (QVF_MENU_PROC command : {ui_menu_proc_file_save, ui_menu_proc_edit_cut, ui_menu_proc_edit_copy,
                                  ui_menu_proc_edit_paste, ui_menu_proc_image_mirror, ui_menu_proc_image_turn_cw,
                                  ui_menu_proc_image_shift_left, ui_menu_proc_file_edit_tags})
        EXPECT_EQ(command(0, app), 0);
    // None of those commands made an avatar.
    EXPECT_EQ(app->avatar, nullptr);
    // New creates one, and the next tick re-enables the items that need it.
    ui_menu_proc_file_new(0, app);
    tick();
    EXPECT_EQ(flags("&Save"), 0) << "New brings an avatar back";
}

TEST_F(Menus, ChoosingAToolChecksItAtTheNextTick)
{
    tick();
    // The click goes through the framework by item id, as a real menu choice would.
    ASSERT_EQ(qvf_process_menu_click(app->tool_menu_item[APP_TOOL_CIRCLE], app), 0);
    EXPECT_EQ(app->current_tool, APP_TOOL_CIRCLE);
    // Setting the tool changes no flags by itself; the check moves only when the update procedures
    // run.
    EXPECT_EQ(flags("Circle"), 0) << "not before the tick";
    EXPECT_EQ(flags("Pencil"), CHECKED);
    // No qvf_refresh_menus call precedes this update, so the test expects the click itself to
    // leave a refresh pending.
    qvf_update_menus(app);
    EXPECT_EQ(flags("Circle"), CHECKED);
    EXPECT_EQ(flags("Pencil"), 0);
    // Unchecking Pencil must not turn it into a plain item.
    EXPECT_TRUE(al_get_menu_item_flags(app->tool_menu, app->tool_menu_item[0]) & ALLEGRO_MENU_ITEM_CHECKBOX)
        << "Pencil stays a check box";

    // Every tool item sets its own tool.
    for (int tool = 0; tool < APP_TOOL_COUNT; tool++) {
        // tool_menu_item is indexed by tool number, so item i must select tool i.
        qvf_process_menu_click(app->tool_menu_item[tool], app);
        EXPECT_EQ(app->current_tool, tool);
    }
}

// Each drawing aid of the View menu: its item and its key turn it on and
// off, the item is checked at the next tick, and settings.ini keeps it.
TEST_F(Menus, ViewAidsFollowTheirItemsAndKeys)
{
    // The table must line up with app_view_aids and view_menu_item by index, which is why the
    // count is pinned to 4.
    ASSERT_EQ(app_view_aid_count, 4);
    const struct {
        bool APP_STATE::*on;
        const char *caption, *config_key;
        int key;
    } aids[] = {
        {&APP_STATE::grid, "&Grid", "pixel_grid", ALLEGRO_KEY_G},
        {&APP_STATE::mirror, "&Mirror Drawing", "mirror_drawing", ALLEGRO_KEY_M},
        {&APP_STATE::onion, "&Onion Skin", "onion_skin", ALLEGRO_KEY_O},
        {&APP_STATE::pixel_perfect, "&Pixel-Perfect Pencil", "pixel_perfect", ALLEGRO_KEY_P},
    };
    for (int i = 0; i < app_view_aid_count; i++) {
        SCOPED_TRACE(aids[i].caption);
        EXPECT_EQ(app_view_aids[i].on, aids[i].on);
        EXPECT_STREQ(app_view_aids[i].config_key, aids[i].config_key);
        EXPECT_EQ(app_view_aids[i].key, aids[i].key);
        // Fresh flags each round, so a state left by an earlier aid cannot mask this one.
        tick();
        ASSERT_FALSE(app->*aids[i].on);
        EXPECT_EQ(flags(aids[i].caption), 0);
        qvf_process_menu_click(app->view_menu_item[i], app);
        EXPECT_TRUE(app->*aids[i].on);
        qvf_update_menus(app);
        EXPECT_EQ(flags(aids[i].caption), CHECKED);
        // Turning an aid on writes it to the UI section of the configuration at once.
        EXPECT_STREQ(al_get_config_value(qvf_config, "UI", aids[i].config_key), "true");
        // Aids are independent; switching one on leaves the rest as they were.
        for (int j = 0; j < app_view_aid_count; j++) {
            if (j != i) {
                EXPECT_FALSE(app->*aids[j].on) << "the other aid stays off";
            }
        }

        // qvf_key is shared; clearing it keeps earlier keys from firing other shortcuts.
        memset(qvf_key, 0, sizeof qvf_key);
        qvf_key[aids[i].key] = true;
        // With Ctrl held the plain-letter shortcut must not fire, so the aid stays on.
        qvf_key[ALLEGRO_KEY_LCTRL] = true;
        app_handle_shortcuts(app);
        EXPECT_TRUE(app->*aids[i].on) << "not with Ctrl";
        memset(qvf_key, 0, sizeof qvf_key); // (Ctrl+O is Open, which takes its key)
        qvf_key[aids[i].key] = true;
        // Without Ctrl the key toggles the aid back off and clears its entry in qvf_key.
        app_handle_shortcuts(app);
        EXPECT_FALSE(app->*aids[i].on) << "the key turns it off";
        EXPECT_FALSE(qvf_key[aids[i].key]) << "the key is consumed";
        qvf_update_menus(app);
        EXPECT_EQ(flags(aids[i].caption), 0);
        EXPECT_STREQ(al_get_config_value(qvf_config, "UI", aids[i].config_key), "false");
    }
    // Leaves the shared key table clear for whatever runs next.
    memset(qvf_key, 0, sizeof qvf_key);
}

TEST_F(Menus, ClicksAreSwallowedWhileMenusAreDisabled)
{
    app->current_tool = APP_TOOL_LINE;
    // While menus are disabled, clicks must change nothing: neither the tool nor the undo history.
    qvf_enable_menus(false);
    qvf_process_menu_click(app->tool_menu_item[APP_TOOL_SELECT], app);
    qvf_process_menu_click(id_of("&Mirror"), app);
    EXPECT_EQ(app->current_tool, APP_TOOL_LINE);
    // Mirror stores one undo state when it runs, so 0 shows the click never reached it.
    EXPECT_EQ(undo_states, 0);
    qvf_enable_menus(true);
    qvf_process_menu_click(id_of("&Mirror"), app);
    EXPECT_EQ(undo_states, 1) << "the click reaches Mirror once allowed";
}

TEST_F(Menus, ThreeRefreshesInATickRunTheUpdatesOnce)
{
    // Undo is disabled before the tick; changing the flags between refreshes
    // shows the update runs only at the tick, and only once.
    ASSERT_TRUE(undo_store(app));
    // Refreshes only ask for an update; however many come, none runs the procedures.
    qvf_refresh_menus();
    qvf_refresh_menus();
    qvf_refresh_menus();
    EXPECT_EQ(flags("&Undo"), DISABLED);
    qvf_update_menus(app);
    EXPECT_EQ(flags("&Undo"), 0);
    // Setting the flags by hand after the update shows whether a second update without a refresh
    // runs the procedures again.
    al_set_menu_item_flags(qvf_menu[id_of("&Undo")], id_of("&Undo"), DISABLED);
    qvf_update_menus(app);
    EXPECT_EQ(flags("&Undo"), DISABLED) << "no refresh was asked for since the last tick";
}

}  // namespace
