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
#include "tests/editor/dialog_layout.h"
#include "tests/editor/chooser_driver.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "tests/editor/menu_driver.h"
#include "tests/editor/editor_session.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class DialogsEndToEnd : public EditorSession {
protected:
    // The dialogs as the editor builds them from the same themes, centred
    // on the same drawing area: where their buttons and fields are.
    APP_STATE layout{};
    unsigned box_rgb = 0; // the dialog background's colour

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dialog_layout_load_themes(&layout, &box_rgb));
        ASSERT_NO_FATAL_FAILURE(dialog_layout_build(&layout));

        ASSERT_NO_FATAL_FAILURE(EditorSession::SetUp());
        // The letters typed beyond ASCII get keys of their own before the
        // editor starts: typed otherwise, xdotool maps each to a spare key
        // for a moment, and a busy editor may look the key up after the
        // mapping is gone.
        ASSERT_TRUE(test_map_keysyms({"ediaeresis", "uacute", "ntilde"}));
    }

    void TearDown() override
    {
        EditorSession::TearDown();
        dialog_layout_destroy(&layout);
    }

    // Starts the editor (on `file` of the test folder, named as it is, when
    // given) and waits until its window is ready for input.
    void start(const std::string &file = "")
    {
        start_editor(file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file},
                     file.empty() ? "Untitled" : file);
    }

    void click_element(const QVGUI_DIALOG *dialog, int index)
    {
        const QVGUI_ELEMENT &e = dialog->elements[index];
        click_at(ox + e.x + e.w / 2, oy + e.y + e.h / 2);
    }

    // The window manager's close button.
    void press_close_button()
    {
        TestWindowFrame frame;
        ASSERT_TRUE(test_window_frame(child.pid, title, &frame));
        click_at(frame.x + frame.width + frame.right - 11, frame.y - frame.top / 2);
    }

    // Where only the dialog's background can be: in its left margin,
    // halfway down; and whether the last grab shows it there.
    unsigned margin_colour(const QVGUI_DIALOG *dialog) const
    {
        const QVGUI_ELEMENT &box = dialog->elements[0];
        return screen.at(box.x + 5, box.y + box.h / 2);
    }
    bool shown(const QVGUI_DIALOG *dialog) const { return margin_colour(dialog) == box_rgb; }
    // Waits for the dialog to show (or, with `want` false, to be gone).
    bool showing(const QVGUI_DIALOG *dialog, bool want = true, double seconds = 60)
    {
        return wait_for_screen([&] { return shown(dialog) == want; }, seconds);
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
    ASSERT_NO_FATAL_FAILURE(start());
    const QVGUI_DIALOG *about = layout.about_dialog, *tags = layout.tags_dialog;
    ASSERT_FALSE(shown(about));
    const unsigned under_about = margin_colour(about);

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_help_about));
    EXPECT_TRUE(showing(about)) << "Help > About shows the about box";
    save_shot(about, "dialog-about.png");
    click_element(about, 3); // Okay
    EXPECT_TRUE(showing(about, false)) << "Okay closes it";
    EXPECT_EQ(margin_colour(about), under_about) << "the editor shows again";

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_edit_tags));
    ASSERT_TRUE(showing(tags)) << "File > Edit Tags shows the tags dialog";
    click_element(tags, 2); // the Name field
    ASSERT_TRUE(test_grab_screen(ox, oy, session_area_w, session_area_h, &screen));
    const TestScreenGrab empty_field = screen;
    const QVGUI_ELEMENT &field = tags->elements[2];
    run({"type", "--delay", "150", "Zoë Núñez"});
    EXPECT_TRUE(wait_for_screen([&] {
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

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_save_as));
    const std::string base = dir + "/zoe";
    ASSERT_NO_FATAL_FAILURE(type_in_chooser("Save Avatar As", "ctrl+a", base));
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
    wait_for_exit(10, "the editor ends");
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
    ASSERT_NO_FATAL_FAILURE(start("face.png"));
    const QVGUI_DIALOG *tags = layout.tags_dialog;

    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_edit_tags));
    ASSERT_TRUE(showing(tags, true, 10)) << "File > Edit Tags shows the tags dialog";
    click_element(tags, 2); // the Name field, then Tab, Tab to Comment
    key("Tab");
    key("Tab");
    std::string letters;
    for (int i = 0; i < 300; i++)
        letters += static_cast<char>('a' + i % 26);
    run({"type", "--delay", "20", letters});
    click_element(tags, 7); // Okay
    ASSERT_TRUE(showing(tags, false, 20)) << "Okay closes the dialog; the editor is alive";
    ASSERT_TRUE(retitled("*face.png", 20)) << "the comment changed";

    const std::string before = test_read_file(dir + "/face.ini");
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_save));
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
    wait_for_exit(10, "the editor ends");
}

// With unsaved changes the window's close button asks; Cancel keeps the
// editor running, Discard ends it with status 0 and writes nothing.
TEST_F(DialogsEndToEnd, CloseButtonAsksAboutUnsavedChanges)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QVGUI_DIALOG *unsaved = layout.unsaved_dialog;
    // A black dot with the pencil.
    pick(1, 0);
    click_canvas(20, 20);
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
    wait_for_exit(10, "Discard ends the editor");
    EXPECT_TRUE(avatar_files_in(dir).empty()) << "nothing was saved";
}

// One dialog at a time, asked through the menu bar and the keyboard: Help >
// About twice shows one box that one Okay closes; Ctrl+Q then File > Quit
// asks once, so one Cancel closes the question; Ctrl+N then File > Open asks
// once, and Discard answers New (a new avatar, no file chooser).
TEST_F(DialogsEndToEnd, ASecondRequestDoesNotStackASecondDialog)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QVGUI_DIALOG *about = layout.about_dialog, *unsaved = layout.unsaved_dialog;
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_help_about));
    ASSERT_TRUE(showing(about)) << "Help > About shows the about box";
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_help_about));
    click_element(about, 3); // Okay
    EXPECT_TRUE(showing(about, false)) << "one Okay closes it: there was one box";

    pick(1, 0);
    click_canvas(20, 20);
    ASSERT_TRUE(retitled("*Untitled")) << "the dot is an unsaved change";

    key("ctrl+q");
    ASSERT_TRUE(showing(unsaved)) << "Ctrl+Q asks";
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_exit));
    click_element(unsaved, 4); // Cancel
    EXPECT_TRUE(showing(unsaved, false)) << "one Cancel closes the question: it was asked once";
    TestRun result;
    EXPECT_FALSE(test_wait(child, 1, &result)) << "the editor keeps running";

    key("ctrl+n");
    ASSERT_TRUE(showing(unsaved)) << "Ctrl+N asks";
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_open));
    click_element(unsaved, 3); // Discard
    EXPECT_TRUE(retitled("Untitled")) << "Discard answered New: a new avatar without changes";
    EXPECT_TRUE(showing(unsaved, false));
}

} // namespace
