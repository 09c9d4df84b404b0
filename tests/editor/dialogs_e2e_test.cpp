// The editor's dialogs in the built editor on a private X server with a
// window manager, driven only with real input through xdotool: the native
// menu bar, the keyboard, the window manager's close button and the GTK file
// chooser. With PLD_DIALOG_SHOTS set to a directory, the three dialogs are
// saved there as dialog-about.png, dialog-tags.png and dialog-unsaved.png.
#include "editor/app_state.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/help_commands.h"
#include "editor/commands/dialogs.h"
#include "qvf/menu.h"
#include "qvgui/qvgui.h"
#include "support/run_program.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/chooser_driver.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "tests/editor/menu_driver.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const char *const suffix = " - Pello Deluxe Avatar Editor";
const int area_w = 816, area_h = 848; // a 1920 x 1080 screen shows the 408 x 424 screen twice enlarged
const int zoom = 2;

std::string titled(const std::string &name)
{
    return name + suffix;
}

class DialogsEndToEnd : public testing::Test {
protected:
    TestXSession x;
    TestChild child;
    std::string title, dir, home;
    int ox = -1, oy = -1; // screen position of the drawing area
    int T = 0;           // tool strip height
    // The dialogs as the editor builds them from the same themes, centred
    // on the same drawing area: where their buttons and fields are.
    APP_STATE layout{};
    unsigned box_rgb = 0; // the dialog background's colour
    unsigned strip_rgb = 0; // the tool strip's top-left pixel, the first thing drawn
    TestScreenGrab screen;

    void SetUp() override
    {
        const std::string data = test_data_dir();
        ALLEGRO_BITMAP *strip = al_load_bitmap((data + "/drawing_tool_0.pcx").c_str());
        ALLEGRO_BITMAP *box = al_load_bitmap((data + "/theme_box.png").c_str());
        ASSERT_TRUE(strip && box);
        T = al_get_bitmap_height(strip);
        unsigned char r, g, b;
        al_unmap_rgb(al_get_pixel(strip, 0, 0), &r, &g, &b);
        strip_rgb = static_cast<unsigned>(r) << 16 | static_cast<unsigned>(g) << 8 | b;
        al_unmap_rgb(al_get_pixel(box, al_get_bitmap_width(box) / 2, al_get_bitmap_height(box) / 2), &r, &g, &b);
        box_rgb = static_cast<unsigned>(r) << 16 | static_cast<unsigned>(g) << 8 | b;
        al_destroy_bitmap(strip);
        al_destroy_bitmap(box);

        layout.box_theme = qvgui_load_theme((data + "/box_theme.ini").c_str(), 0);
        layout.button_theme = qvgui_load_theme((data + "/button_theme.ini").c_str(), 0);
        layout.listbox_theme = qvgui_load_theme((data + "/listbox_theme.ini").c_str(), 0);
        qvf_windows_text_to_utf8(APP_CREDIT_LINE, layout.credit_line, sizeof layout.credit_line);
        ASSERT_TRUE(app_build_dialogs(&layout));
        app_center_dialogs(&layout, area_w, area_h);

        dir = test_make_temp_dir("dialogs-e2e");
        home = test_make_temp_dir("dialogs-e2e-home");
        ASSERT_TRUE(test_start_x_session(&x)) << "Xvfb and openbox must be installed";
        // The letters typed beyond ASCII get keys of their own before the
        // editor starts: typed otherwise, xdotool maps each to a spare key
        // for a moment, and a busy editor may look the key up after the
        // mapping is gone.
        ASSERT_TRUE(test_map_keysyms({"ediaeresis", "uacute", "ntilde"}));
    }

    void TearDown() override
    {
        if (child.pid > 0)
            test_finish(child, 0);
        test_stop_x_session(&x);
        for (QVGUI_DIALOG *d : {layout.unsaved_dialog, layout.about_dialog, layout.tags_dialog})
            qvgui_destroy_dialog(d);
        for (QVGUI_THEME *t : {layout.box_theme, layout.button_theme, layout.listbox_theme})
            if (t)
                qvgui_destroy_theme(t);
    }

    // Starts the editor (on `file` when given) and waits until its window is
    // shown and placed and its first frame is drawn.
    void start(const std::string &file = "")
    {
        title = titled(file.empty() ? "Untitled" : file);
        child = test_start_editor(file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file}, dir,
                                  home);
        ASSERT_TRUE(test_wait_for_window(child.pid, title, area_w, area_h, 120)) << "the editor starts: " << title;
        ASSERT_TRUE(test_wait_for_placed_window(child.pid, title, area_w, area_h, &ox, &oy, 20))
            << "the window is shown and stays in place";
        ASSERT_TRUE(look_until([&] { return screen.at(0, 0) == strip_rgb; })) << "the first frame";
    }

    // Grabs the drawing area until `condition` holds for the grab, up to
    // `seconds`; false when it never did.
    template <typename Condition> bool look_until(Condition condition, double seconds = 60)
    {
        const double until = al_get_time() + seconds;
        for (;;) {
            if (!test_grab_screen(ox, oy, area_w, area_h, &screen))
                return false;
            if (condition())
                return true;
            if (al_get_time() > until)
                return false;
            usleep(100000);
        }
    }

    // Waits for the window title to become `name` + suffix.
    bool retitled(const std::string &name, double seconds = 10)
    {
        if (!test_wait_for_window(child.pid, titled(name), area_w, area_h, seconds))
            return false;
        title = titled(name);
        return true;
    }

    void run(const std::vector<std::string> &args) { ASSERT_TRUE(test_xdotool(x, args)); }

    void click_at(int sx, int sy)
    {
        run({"mousemove", std::to_string(sx), std::to_string(sy), "sleep", "0.15", "mousedown", "1", "sleep", "0.1",
             "mouseup", "1", "sleep", "0.4"});
    }
    void click_element(const QVGUI_DIALOG *dialog, int index)
    {
        const QVGUI_ELEMENT &e = dialog->elements[index];
        click_at(ox + e.x + e.w / 2, oy + e.y + e.h / 2);
    }
    void key(const char *name) { run({"keydown", name, "sleep", "0.1", "keyup", name, "sleep", "0.3"}); }

    // Chooses the item running `command` from the menu bar, the items running
    // `disabled` being greyed out at the moment (menu_driver.h).
    void choose(QVF_MENU_PROC command, const std::vector<QVF_MENU_PROC> &disabled = {})
    {
        std::string why;
        ASSERT_TRUE(menu_choose({&x, child.pid, title, oy}, command, disabled, &why)) << why;
    }

    // Waits until the window has its menu bar above the drawing area (it
    // comes after the window is first shown) and takes the drawing area's
    // position again.
    bool wait_for_menu_bar(double seconds)
    {
        for (int i = 0; i < seconds * 10; i++) {
            TestWindowFrame frame;
            int x1 = -1, y1 = -1;
            if (test_window_frame(child.pid, title, &frame) &&
                test_window_origin(child.pid, title, area_w, area_h, &x1, &y1) && y1 - frame.y > 10) {
                ox = x1;
                oy = y1;
                return true;
            }
            usleep(100000);
        }
        return false;
    }

    // The window manager's close button.
    void press_close_button()
    {
        TestWindowFrame frame;
        ASSERT_TRUE(test_window_frame(child.pid, title, &frame));
        click_at(frame.x + frame.width + frame.right - 11, frame.y - frame.top / 2);
    }

    // True when the dialog's background shows where only it can be: in its
    // left margin, halfway down (on the last grab).
    bool shown(const QVGUI_DIALOG *dialog) const
    {
        const QVGUI_ELEMENT &box = dialog->elements[0];
        return screen.at(box.x + 5, box.y + box.h / 2) == box_rgb;
    }
    // Waits for the dialog to show (or, with `want` false, to be gone).
    bool showing(const QVGUI_DIALOG *dialog, bool want = true)
    {
        return look_until([&] { return shown(dialog) == want; });
    }

    // Waits until the dialog is on screen (`shown`) or no longer is.
    bool wait_showing(const QVGUI_DIALOG *dialog, bool shown, double seconds = 10)
    {
        const QVGUI_ELEMENT &box = dialog->elements[0];
        for (int tries = 0; tries < seconds * 20; tries++) {
            if (test_grab_screen(ox, oy, area_w, area_h, &screen) &&
                (screen.at(box.x + 5, box.y + box.h / 2) == box_rgb) == shown)
                return true;
            usleep(50000);
        }
        return false;
    }

    void save_shot(const QVGUI_DIALOG *dialog, const char *name)
    {
        const char *shots = getenv("PLD_DIALOG_SHOTS");
        if (!shots)
            return;
        const QVGUI_ELEMENT &box = dialog->elements[0];
        const int margin = 16;
        TestScreenGrab grab;
        ASSERT_TRUE(test_grab_screen(ox + box.x - margin, oy + box.y - margin, box.w + 2 * margin,
                                     box.h + 2 * margin, &grab));
        EXPECT_TRUE(test_save_grab(grab, std::string(shots) + "/" + name));
    }
};

// Help > About shows the about box; Okay closes it. File > Edit Tags, a name
// typed with letters beyond ASCII, Okay: the avatar has unsaved changes; File
// > Save As through the GTK file chooser writes the name into the tag file.
TEST_F(DialogsEndToEnd, AboutBoxAndTagsSavedThroughTheFileChooser)
{
    start();
    const QVGUI_DIALOG *about = layout.about_dialog, *tags = layout.tags_dialog;
    ASSERT_FALSE(shown(about));
    const unsigned under_about = screen.at(about->elements[0].x + 5, about->elements[0].y + about->elements[0].h / 2);

    choose(ui_menu_proc_help_about);
    EXPECT_TRUE(showing(about)) << "Help > About shows the about box";
    save_shot(about, "dialog-about.png");
    click_element(about, 3); // Okay
    EXPECT_TRUE(showing(about, false)) << "Okay closes it";
    EXPECT_EQ(screen.at(about->elements[0].x + 5, about->elements[0].y + about->elements[0].h / 2), under_about)
        << "the editor shows again";

    choose(ui_menu_proc_file_edit_tags);
    ASSERT_TRUE(showing(tags)) << "File > Edit Tags shows the tags dialog";
    click_element(tags, 2); // the Name field
    ASSERT_TRUE(test_grab_screen(ox, oy, area_w, area_h, &screen));
    const TestScreenGrab empty_field = screen;
    const QVGUI_ELEMENT &field = tags->elements[2];
    run({"type", "--delay", "150", "Zoë Núñez"});
    EXPECT_TRUE(look_until([&] {
        for (int y = field.y; y < field.y + field.h; y++)
            for (int x = field.x; x < field.x + field.w; x++)
                if (screen.at(x, y) != empty_field.at(x, y))
                    return true;
        return false;
    })) << "the typed name shows";
    save_shot(tags, "dialog-tags.png");
    click_element(tags, 7); // Okay
    EXPECT_TRUE(showing(tags, false));
    EXPECT_TRUE(retitled("*Untitled")) << "changed tags are an unsaved change";

    choose(ui_menu_proc_file_save_as);
    ASSERT_TRUE(test_wait_for_shown_window(child.pid, "Save Avatar As", true, 60)) << "the file chooser opens";
    ASSERT_TRUE(test_wait_for_focus(child.pid, "Save Avatar As", 60)) << "and takes the keyboard";
    const std::string base = dir + "/zoe";
    run({"key", "--delay", "100", "ctrl+a"});
    run({"type", "--delay", "30", base});
    ASSERT_TRUE(enter_in_chooser(x, child.pid, "Save Avatar As")) << "Return closes the chooser";
    for (int i = 0; i < 600 && !al_filename_exists((base + ".qva").c_str()); i++)
        usleep(100000);
    ASSERT_TRUE(al_filename_exists((base + ".ini").c_str())) << "Save As wrote the tag file";
    EXPECT_TRUE(al_filename_exists((base + ".png").c_str()));
    ALLEGRO_CONFIG *ini = al_load_config_file((base + ".ini").c_str());
    ASSERT_NE(ini, nullptr);
    const char *name = al_get_config_value(ini, "Tags", "name");
    EXPECT_STREQ(name ? name : "(none)", "Zoë Núñez");
    al_destroy_config(ini);
    EXPECT_TRUE(retitled("zoe.png")) << "saved: the title names the file, without the marker";

    // Nothing unsaved: the close button ends the program at once.
    press_close_button();
    TestRun result;
    ASSERT_TRUE(test_wait(child, 10, &result)) << "the editor ends";
    child.pid = -1;
    EXPECT_EQ(result.status, 0);
}

// An avatar whose tag file holds a comment starting with the byte 0x80 (no
// character of its own) is opened; File > Edit Tags, Tab to Comment, and 300
// letters typed: the field takes letters until its 1024-byte buffer is full,
// and File > Save writes exactly that comment.
TEST_F(DialogsEndToEnd, TypingIntoACommentThatStartsWithAStrayByteKeepsToItsBuffer)
{
    const std::string comment = "\x80" + std::string(900, 'c');
    ASSERT_TRUE(avatar_write_image(dir + "/face.png", 256, 58));
    ASSERT_TRUE(test_write_file(dir + "/face.ini", "[Tags]\nname=Face\ncomment=" + comment + "\n"));
    start("face.png");
    ASSERT_TRUE(wait_for_menu_bar(30));
    const QVGUI_DIALOG *tags = layout.tags_dialog;

    choose(ui_menu_proc_file_edit_tags);
    ASSERT_TRUE(wait_showing(tags, true, 10)) << "File > Edit Tags shows the tags dialog";
    click_element(tags, 2); // the Name field, then Tab, Tab to Comment
    key("Tab");
    key("Tab");
    std::string letters;
    for (int i = 0; i < 300; i++)
        letters += static_cast<char>('a' + i % 26);
    run({"type", "--delay", "20", letters});
    click_element(tags, 7); // Okay
    ASSERT_TRUE(wait_showing(tags, false, 20)) << "Okay closes the dialog; the editor is alive";
    ASSERT_TRUE(retitled("*face.png", 20)) << "the comment changed";

    const std::string before = test_read_file(dir + "/face.ini");
    choose(ui_menu_proc_file_save);
    std::string saved;
    for (int i = 0; i < 200 && (saved = test_read_file(dir + "/face.ini")) == before; i++)
        usleep(100000);
    ASSERT_TRUE(retitled("face.png", 20)) << "saved";
    ALLEGRO_CONFIG *ini = al_load_config_file((dir + "/face.ini").c_str());
    ASSERT_NE(ini, nullptr);
    const char *value = al_get_config_value(ini, "Tags", "comment");
    const std::string kept = value ? value : "";
    al_destroy_config(ini);
    // 1023 bytes and the terminator: the first 122 letters fit.
    EXPECT_EQ(comment + letters.substr(0, 1023 - comment.size()), kept);

    press_close_button();
    TestRun result;
    ASSERT_TRUE(test_wait(child, 10, &result)) << "the editor ends";
    child.pid = -1;
    EXPECT_EQ(result.status, 0);
}

// With unsaved changes the window's close button asks; Cancel keeps the
// editor running, Discard ends it with status 0 and writes nothing.
TEST_F(DialogsEndToEnd, CloseButtonAsksAboutUnsavedChanges)
{
    start();
    const QVGUI_DIALOG *unsaved = layout.unsaved_dialog;
    // A black dot with the pencil.
    click_at(ox + zoom * (323 + 8 + 4), oy + zoom * (T + 32 + 4));
    click_at(ox + zoom * (5 * 20 + 2), oy + zoom * (T + 5 * 20 + 2));
    ASSERT_TRUE(retitled("*Untitled")) << "the dot is an unsaved change";

    press_close_button();
    ASSERT_TRUE(showing(unsaved)) << "the close button asks about the unsaved changes";
    save_shot(unsaved, "dialog-unsaved.png");
    click_element(unsaved, 4); // Cancel
    EXPECT_TRUE(showing(unsaved, false));
    TestRun result;
    EXPECT_FALSE(test_wait(child, 2, &result)) << "Cancel keeps the editor running";

    press_close_button();
    ASSERT_TRUE(showing(unsaved)) << "asked again";
    click_element(unsaved, 3); // Discard
    ASSERT_TRUE(test_wait(child, 10, &result)) << "Discard ends the editor";
    child.pid = -1;
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(avatar_files_in(dir).empty()) << "nothing was saved";
}

// One dialog at a time, asked through the menu bar and the keyboard: Help >
// About twice shows one box that one Okay closes; Ctrl+Q then File > Quit
// asks once, so one Cancel closes the question; Ctrl+N then File > Open asks
// once, and Discard answers New (a new avatar, no file chooser).
TEST_F(DialogsEndToEnd, ASecondRequestDoesNotStackASecondDialog)
{
    start();
    const QVGUI_DIALOG *about = layout.about_dialog, *unsaved = layout.unsaved_dialog;
    choose(ui_menu_proc_help_about);
    ASSERT_TRUE(wait_showing(about, true)) << "Help > About shows the about box";
    choose(ui_menu_proc_help_about);
    click_element(about, 3); // Okay
    EXPECT_TRUE(wait_showing(about, false)) << "one Okay closes it: there was one box";

    click_at(ox + zoom * (323 + 8 + 4), oy + zoom * (T + 32 + 4));
    click_at(ox + zoom * (5 * 20 + 2), oy + zoom * (T + 5 * 20 + 2));
    ASSERT_TRUE(retitled("*Untitled")) << "the dot is an unsaved change";

    run({"keydown", "ctrl+q", "sleep", "0.1", "keyup", "ctrl+q"});
    ASSERT_TRUE(wait_showing(unsaved, true)) << "Ctrl+Q asks";
    choose(ui_menu_proc_file_exit);
    click_element(unsaved, 4); // Cancel
    EXPECT_TRUE(wait_showing(unsaved, false)) << "one Cancel closes the question: it was asked once";
    TestRun result;
    EXPECT_FALSE(test_wait(child, 1, &result)) << "the editor keeps running";

    run({"keydown", "ctrl+n", "sleep", "0.1", "keyup", "ctrl+n"});
    ASSERT_TRUE(wait_showing(unsaved, true)) << "Ctrl+N asks";
    choose(ui_menu_proc_file_open);
    click_element(unsaved, 3); // Discard
    EXPECT_TRUE(retitled("Untitled")) << "Discard answered New: a new avatar without changes";
    EXPECT_TRUE(wait_showing(unsaved, false));
}

} // namespace
