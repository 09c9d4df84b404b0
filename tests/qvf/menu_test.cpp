// Menu item numbering, click routing, the refresh cycle and the desktop
// helpers.
#include "qvf/menu.h"
#include "qvf/qvf.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int clicks[QVF_MAX_MENU_ITEMS];
int updates[QVF_MAX_MENU_ITEMS];

// Counts the call in clicks[id] and returns the int behind data plus the id, so a test can see the
// return value come through: with data pointing at 100 and id 1 it returns 101.
int click(int id, void *data)
{
    clicks[id]++;
    return *static_cast<int *>(data) + id;
}

// Only counts the call in updates[id], so the refresh test can check how many times each item's
// update procedure ran.
int update(ALLEGRO_MENU *, int id, void *)
{
    updates[id]++;
    return 0;
}

class Menus : public testing::Test {
protected:
    ALLEGRO_MENU *menu = nullptr;
    // Menus are reset before each test so ids start again at 1, and menus are enabled so clicks
    // reach their procedures whatever an earlier test left; the counters are cleared last.
    void SetUp() override
    {
        ASSERT_TRUE(al_init_native_dialog_addon());
        menu = al_create_menu();
        qvf_reset_menus();
        qvf_enable_menus(true);
        memset(clicks, 0, sizeof(clicks));
        memset(updates, 0, sizeof(updates));
    }
    void TearDown() override { al_destroy_menu(menu); }
};

TEST_F(Menus, ItemsAreNumberedFromOneAndSeparatorsGetNoId)
{
    // A null caption adds a separator, which returns -1 and takes no id, so the next named item
    // gets 2 rather than 3.
    EXPECT_EQ(qvf_add_menu_item(menu, "&First", 0, nullptr, click, update), 1);
    EXPECT_EQ(qvf_add_menu_item(menu, nullptr, 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(qvf_add_menu_item(menu, "Second", 0, nullptr, click, nullptr), 2);
    // The tables are indexed by item id and hold the menu the item was added to and its update
    // procedure, which is null when none was given.
    EXPECT_EQ(qvf_menu[2], menu);
    EXPECT_EQ(qvf_menu_update_proc[2], nullptr);
    // A reset makes the numbering restart, so ids are only unique between resets.
    qvf_reset_menus();
    EXPECT_EQ(qvf_add_menu_item(menu, "Again", 0, nullptr, nullptr, nullptr), 1);
}

TEST_F(Menus, IdsRunOutAt511)
{
    // Fills every id from 1 to QVF_MAX_MENU_ITEMS - 1, each returned in order.
    for (int i = 1; i < QVF_MAX_MENU_ITEMS; i++)
        ASSERT_EQ(qvf_add_menu_item(menu, "x", 0, nullptr, nullptr, nullptr), i);
    // Once ids are used up a named item returns -1, the same value a separator always returns, so
    // -1 alone does not tell the two apart.
    EXPECT_EQ(qvf_add_menu_item(menu, "one too many", 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(qvf_add_menu_item(menu, nullptr, 0, nullptr, nullptr, nullptr), -1);
    // Position 511 (after the 511 items) is the separator, still added; the
    // named item before it was not.
    EXPECT_EQ(al_get_menu_item_caption(menu, -511), nullptr);
    EXPECT_GE(al_get_menu_item_flags(menu, -511), 0);
    EXPECT_LT(al_get_menu_item_flags(menu, -512), 0);
}

// The menu bar goes on the display's window, and its clicks come through the
// framework's queue.
TEST_F(Menus, AttachPutsTheMenuBarOnTheWindowAndItsClicksOnTheQueue)
{
    // The test swaps its own display and queue into the framework's globals and puts these back at
    // the end, so later tests see what was there before.
    ALLEGRO_DISPLAY *saved_display = qvf_display;
    ALLEGRO_EVENT_QUEUE *saved_queue = qvf_queue;
    // Allegro's native menus on GTK need a display made with ALLEGRO_GTK_TOPLEVEL.
    al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_GTK_TOPLEVEL);
    ALLEGRO_DISPLAY *display = al_create_display(200, 100);
    if (!display)
        GTEST_SKIP() << "no display";
    ALLEGRO_MENU *bar = al_create_menu();
    ALLEGRO_MENU *file = al_create_menu();
    qvf_add_menu_item(file, "&Quit", 0, nullptr, click, nullptr);
    // The File item carries the submenu and no procedure of its own; only Quit is clickable.
    qvf_add_menu_item(bar, "&File", 0, file, nullptr, nullptr);
    qvf_display = display;
    qvf_queue = al_create_event_queue();

    EXPECT_TRUE(qvf_attach_menu(bar));
    EXPECT_EQ(al_get_display_menu(display), bar);
    EXPECT_TRUE(al_is_event_source_registered(qvf_queue, al_get_default_menu_event_source()));

    // The bar is taken off the window before it is destroyed; destroying the bar also destroys its
    // File submenu.
    al_remove_display_menu(display);
    al_destroy_menu(bar);
    al_destroy_event_queue(qvf_queue);
    al_destroy_display(display);
    // The attach call recorded this display and its size in these globals; they are cleared so no
    // later code sees a destroyed display.
    qvf_menu_display = nullptr;
    qvf_menu_display_width = qvf_menu_display_height = 0;
    qvf_display = saved_display;
    qvf_queue = saved_queue;
}

// The rows the menu bar takes from the drawing area come back whenever the
// resize arrives, however late: the framework's resize handling asks for the
// kept size again, and for a new one after a mode change. (Without a window
// manager the bar's own resize may not come; the end-to-end tests see it.)
TEST_F(Menus, DrawingAreaKeepsItsSizeUnderTheMenuBar)
{
    ALLEGRO_DISPLAY *saved_display = qvf_display;
    ALLEGRO_EVENT_QUEUE *saved_queue = qvf_queue;
    al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_GTK_TOPLEVEL);
    ALLEGRO_DISPLAY *display = al_create_display(200, 100);
    if (!display)
        GTEST_SKIP() << "no display";
    ALLEGRO_MENU *bar = al_create_menu();
    ALLEGRO_MENU *file = al_create_menu();
    qvf_add_menu_item(file, "&Quit", 0, nullptr, click, nullptr);
    qvf_add_menu_item(bar, "&File", 0, file, nullptr, nullptr);
    qvf_display = display;
    qvf_queue = al_create_event_queue();
    // Resize events only reach the queue once the display's source is registered; attaching the
    // menu registers only the menu source.
    al_register_event_source(qvf_queue, al_get_display_event_source(display));

    // Events handled as the main loop would, until the display has the
    // size and nothing is left to handle; at most 60 s.
    auto settle = [&](int width, int height) {
        // Resizes are counted only for the failure message; each event goes through the
        // framework's handler, and waits of 100 ms repeat until the size matches with the queue
        // empty.
        int resizes = 0;
        const double until = al_get_time() + 60;
        while (al_get_time() < until) {
            ALLEGRO_EVENT event;
            if (al_wait_for_event_timed(qvf_queue, &event, 0.1)) {
                resizes += event.type == ALLEGRO_EVENT_DISPLAY_RESIZE;
                qvf_event_handler(&event);
            }
            if (al_get_display_width(display) == width && al_get_display_height(display) == height &&
                al_is_event_queue_empty(qvf_queue))
                return true;
        }
        ADD_FAILURE() << al_get_display_width(display) << " x " << al_get_display_height(display) << " after "
                      << resizes << " resizes";
        return false;
    };

    // Attaching records the display and its current 200 x 100 as the size to keep.
    EXPECT_TRUE(qvf_attach_menu(bar));
    EXPECT_EQ(qvf_menu_display, display);
    EXPECT_EQ(qvf_menu_display_width, 200);
    EXPECT_EQ(qvf_menu_display_height, 100);
    EXPECT_TRUE(settle(200, 100)) << "the menu bar's resize is answered with the size the display was made with";
    // Asking to keep the size returns true only when it requests a change; at the kept size it
    // asks for nothing.
    EXPECT_FALSE(qvf_keep_display_size(display)) << "nothing to ask for at the right size";

    // After this the display is 200 x 100 but should be 240 x 130, so a request is made.
    qvf_set_menu_display_size(display, 240, 130);
    EXPECT_TRUE(qvf_keep_display_size(display));
    EXPECT_TRUE(settle(240, 130)) << "a new size to keep is asked for";

    // Setting a new size to keep resets the correction count from its maximum to 0.
    qvf_menu_display_corrections = QVF_MAX_DISPLAY_SIZE_CORRECTIONS;
    qvf_set_menu_display_size(display, 200, 100);
    EXPECT_EQ(qvf_menu_display_corrections, 0) << "a new size to keep may be asked for again";
    // With the count at its maximum, the request is refused even though the display (240 x 130)
    // differs from the kept 200 x 100.
    qvf_menu_display_corrections = QVF_MAX_DISPLAY_SIZE_CORRECTIONS;
    EXPECT_FALSE(qvf_keep_display_size(display)) << "a size refused that often is no longer asked for";
    EXPECT_FALSE(qvf_keep_display_size(nullptr));

    al_remove_display_menu(display);
    al_destroy_menu(bar);
    al_destroy_event_queue(qvf_queue);
    al_destroy_display(display);
    qvf_menu_display = nullptr;
    qvf_menu_display_width = qvf_menu_display_height = 0;
    qvf_display = saved_display;
    qvf_queue = saved_queue;
}

TEST_F(Menus, ClicksReachTheirProcedureOnlyWhileAllowed)
{
    // base is the data passed to each click, so a routed click on id returns 100 + id.
    int base = 100;
    int id = qvf_add_menu_item(menu, "Item", 0, nullptr, click, nullptr);
    int bare = qvf_add_menu_item(menu, "No procedure", 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(qvf_process_menu_click(id, &base), 100 + id);
    // An item without a procedure, an id not yet given out and id 0 all return 0 and run nothing.
    EXPECT_EQ(qvf_process_menu_click(bare, &base), 0);
    EXPECT_EQ(qvf_process_menu_click(bare + 1, &base), 0) << "ids not given out yet";
    EXPECT_EQ(qvf_process_menu_click(0, &base), 0);

    qvf_enable_menus(false);
    EXPECT_FALSE(qvf_menus_enabled());
    // While menus are disabled the click returns 0 and is not counted; clicks[id] stays at 1 from
    // the routed click above.
    EXPECT_EQ(qvf_process_menu_click(id, &base), 0);
    EXPECT_EQ(clicks[id], 1) << "a click while menus are not allowed is lost";

    ALLEGRO_EVENT e;
    // The event is zeroed so fields the handler may read beyond type and data1 are defined; data1
    // carries the item id.
    memset(&e, 0, sizeof(e));
    e.type = ALLEGRO_EVENT_MENU_CLICK;
    e.user.data1 = id;
    // click dereferences its data, so qvf_user_data must point at a valid int before the handler
    // routes the click.
    qvf_user_data = &base;
    qvf_enable_menus(true);
    qvf_event_handler(&e);
    EXPECT_EQ(clicks[id], 2) << "the event handler routes menu clicks";
}

TEST_F(Menus, RefreshRunsEachUpdateOnceAtTheNextTick)
{
    int a = qvf_add_menu_item(menu, "A", 0, nullptr, nullptr, update);
    int b = qvf_add_menu_item(menu, "B", 0, nullptr, nullptr, update);
    // Before any refresh is asked for, updating runs no procedure.
    qvf_update_menus(nullptr);
    EXPECT_EQ(updates[a], 0) << "nothing is due before a refresh";
    // Three refresh requests come down to one pending flag; two ticks then run each update
    // procedure once, and the flag is clear afterwards.
    qvf_refresh_menus();
    qvf_refresh_menus();
    qvf_refresh_menus();
    ALLEGRO_EVENT tick;
    memset(&tick, 0, sizeof(tick));
    tick.type = ALLEGRO_EVENT_TIMER;
    qvf_event_handler(&tick);
    qvf_event_handler(&tick);
    EXPECT_EQ(updates[a], 1);
    EXPECT_EQ(updates[b], 1);
    EXPECT_FALSE(qvf_refresh_menus_needed);
}

TEST_F(Menus, ItemFlagsChangeOnlyWhenDifferent)
{
    int id = qvf_add_menu_item(menu, "Check", ALLEGRO_MENU_ITEM_CHECKBOX, nullptr, nullptr, nullptr);
    // Flags are replaced, not combined: setting DISABLED after CHECKED leaves CHECKED off.
    qvf_set_menu_item_flags(menu, id, ALLEGRO_MENU_ITEM_CHECKED);
    EXPECT_TRUE(al_get_menu_item_flags(menu, id) & ALLEGRO_MENU_ITEM_CHECKED);
    qvf_set_menu_item_flags(menu, id, ALLEGRO_MENU_ITEM_DISABLED);
    EXPECT_TRUE(al_get_menu_item_flags(menu, id) & ALLEGRO_MENU_ITEM_DISABLED);
    EXPECT_FALSE(al_get_menu_item_flags(menu, id) & ALLEGRO_MENU_ITEM_CHECKED);
}

TEST(TextToUtf8, ReadsBytesAsLatin1)
{
    struct {
        const char *text;
        int size;
        std::string expected;
    } cases[] = {
        {"A\xB3" "B", 256, std::string("A\xC2\xB3" "B")},
        {"A\xB3" "B", 3, std::string("A\xC2")}, // cut after size - 1 bytes, splitting C2 B3
        {"abc", 4, "abc"},
        {"abc", 3, "ab"},
        {"", 8, ""},
    };
    for (const auto &c : cases) {
        char buffer[256];
        // The 'Z' fill shows that a terminator is written after the converted text, even for empty
        // input.
        memset(buffer, 'Z', sizeof(buffer));
        EXPECT_EQ(qvf_windows_text_to_utf8(c.text, buffer, c.size), buffer);
        EXPECT_EQ(std::string(buffer), c.expected) << c.text << " size " << c.size;
    }
}

// A stand-in xdg-open on the PATH records the arguments it was given.
TEST(OpenUrl, PassesTheUrlAsOneArgumentWithoutAShell)
{
    std::string dir = test_make_temp_dir("xdg");
    ASSERT_FALSE(dir.empty());
    std::string script = dir + "/xdg-open";
    std::string log = dir + "/args";
    // The script appends each argument on its own line, so a log holding exactly the URL and one
    // newline shows it arrived as one argument.
    ASSERT_TRUE(test_write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                                            "'; done\n"));
    chmod(script.c_str(), 0755);
    std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    // The script's directory goes first on PATH so it is found before any installed xdg-open.
    setenv("PATH", (dir + ":" + old_path).c_str(), 1);

    qvf_timer = al_create_timer(1.0);
    al_start_timer(qvf_timer);
    // The URL carries a space and shell characters; passed through a shell it would be split or
    // run a command.
    const std::string url = "http://example.com/a b;touch " + dir + "/pwned$(id)";
    EXPECT_TRUE(qvf_open_url(url.c_str()));
    EXPECT_TRUE(al_get_timer_started(qvf_timer)) << "the timer runs again after the call";

    // Waits up to 100 x 20 ms = 2 s, since the script may write its log after the call has
    // returned.
    for (int i = 0; i < 100 && test_read_file(log).empty(); i++)
        usleep(20000);
    EXPECT_EQ(test_read_file(log), url + "\n");
    EXPECT_FALSE(al_filename_exists((dir + "/pwned").c_str()));
    setenv("PATH", old_path.c_str(), 1);
    al_destroy_timer(qvf_timer);
    qvf_timer = nullptr;
}

TEST(DebugLog, OpensEmptyAndWritesNothing)
{
    std::string dir = test_make_temp_dir("log");
    std::string file = dir + "/debug.txt";
    ASSERT_TRUE(test_write_file(file, "old"));
    // Opening truncates the existing file; the message after it leaves the file empty, and closing
    // clears qvf_debug_file.
    ASSERT_TRUE(qvf_open_debug_log(file.c_str()));
    qvf_debug_message("hello %d", 1);
    qvf_close_debug_log();
    EXPECT_EQ(qvf_debug_file, nullptr);
    EXPECT_EQ(test_read_file(file), "");
    // Opening fails when the directory does not exist.
    EXPECT_FALSE(qvf_open_debug_log((dir + "/missing/dir/x").c_str()));
}

} // namespace
