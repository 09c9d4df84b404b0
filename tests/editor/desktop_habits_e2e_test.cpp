// Habits people bring from other programs, tried in the built editor on a
// private X server through real input: the recent files after an Open
// through the GTK chooser, the redo keys of other programs, Return in the
// unsaved-changes question, and where the Save As chooser opens.
#include "editor/commands/dialogs.h"
#include "editor/commands/file_commands.h"
#include "qvf/qvf.h"
#include "qvgui/qvgui.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/dialog_layout.h"
#include "tests/editor/editor_session.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

// A file's absolute path with its links resolved, as the editor lists it.
std::string real(const std::string &path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

class DesktopHabitsEndToEnd : public EditorSession {
protected:
    // The unsaved-changes question as the editor builds it, centred on the
    // same drawing area: where it and its buttons are.
    APP_STATE layout{};
    unsigned box_rgb = 0; // the dialog background's colour

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dialog_layout_load_themes(&layout, &box_rgb));
        ASSERT_NO_FATAL_FAILURE(dialog_layout_build(&layout));
        ASSERT_NO_FATAL_FAILURE(EditorSession::SetUp());
    }

    void TearDown() override
    {
        EditorSession::TearDown();
        dialog_layout_destroy(&layout);
    }

    bool unsaved_shown() const
    {
        const QVGUI_ELEMENT &box = layout.unsaved_dialog->elements[0];
        return screen.at(box.x + 5, box.y + box.h / 2) == box_rgb;
    }

    // Writes the test avatar at `name` under the test folder (making its
    // folder) and returns its path.
    std::string avatar(const std::string &name)
    {
        const std::string path = dir + "/" + name;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            mkdir((dir + "/" + name.substr(0, slash)).c_str(), 0700);
        EXPECT_TRUE(avatar_write_image(path, 256, 58));
        return path;
    }

    // Draws a dot at canvas pixel (10, 10) with the palette's second colour
    // and waits for it; its colour on the screen.
    unsigned draw_dot(const std::string &name)
    {
        pick(1, 0);
        click_canvas(10, 10);
        EXPECT_TRUE(retitled("*" + name)) << "the dot is an unsaved change";
        EXPECT_TRUE(wait_for_screen([&] { return canvas(10, 10) != session_rgb(avatar_test_color(0, 10, 10)); }));
        return canvas(10, 10);
    }
};

// File > Open through the GTK chooser, then Quit: the avatar is file1 of
// [Recent] in settings.ini and a bookmark of the editor in the desktop's
// recently-used.xbel, whose entry of another program is still there.
TEST_F(DesktopHabitsEndToEnd, AnAvatarOpenedThroughTheChooserIsRecentAfterQuit)
{
    const std::string path = real(avatar("faces/bob.png"));
    const std::string xbel = home + "/.local/share/recently-used.xbel";
    ASSERT_EQ(system(("mkdir -p '" + home + "/.local/share'").c_str()), 0);
    // Stamped now: GTK forgets entries older than a month when it reads the
    // list.
    char now[32];
    const time_t seconds = time(nullptr);
    struct tm utc;
    strftime(now, sizeof now, "%Y-%m-%dT%H:%M:%SZ", gmtime_r(&seconds, &utc));
    const std::string stamp = now;
    const std::string other = "  <bookmark href=\"file:///elsewhere/notes.txt\" added=\"" + stamp +
                              "\" modified=\"" + stamp + "\" visited=\"" + stamp + "\">\n"
                              "    <info>\n"
                              "      <metadata owner=\"http://freedesktop.org\">\n"
                              "        <mime:mime-type type=\"text/plain\"/>\n"
                              "        <bookmark:applications>\n"
                              "          <bookmark:application name=\"Other Program\" exec=\"&apos;other %u&apos;\" "
                              "modified=\"" + stamp + "\" count=\"1\"/>\n"
                              "        </bookmark:applications>\n"
                              "      </metadata>\n"
                              "    </info>\n"
                              "  </bookmark>\n";
    ASSERT_TRUE(test_write_file(xbel, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<xbel version=\"1.0\"\n"
                                      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                                      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
                                      ">\n" +
                                          other + "</xbel>\n"));

    ASSERT_NO_FATAL_FAILURE(start_editor({}, "Untitled"));
    ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_open));
    ASSERT_NO_FATAL_FAILURE(type_in_chooser("Open Avatar File", "ctrl+l", path));
    ASSERT_TRUE(retitled("bob.png")) << "the avatar opened";
    key("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(wait_for_exit(30, "Ctrl+Q ends the editor"));

    ALLEGRO_CONFIG *settings =
        al_load_config_file((home + "/.config/va-v/Pello Deluxe Avatar Editor/settings.ini").c_str());
    ASSERT_NE(settings, nullptr);
    const char *file1 = al_get_config_value(settings, "Recent", "file1");
    EXPECT_STREQ(file1 ? file1 : "(none)", path.c_str());
    EXPECT_EQ(al_get_config_value(settings, "Recent", "file2"), nullptr);
    al_destroy_config(settings);

    const std::string list = test_read_file(xbel);
    const size_t entry = list.find("<bookmark href=\"file://" + path + "\"");
    ASSERT_NE(entry, std::string::npos) << list;
    const size_t end = list.find("</bookmark>", entry);
    EXPECT_NE(list.substr(entry, end - entry).find("name=\"Pello Deluxe Avatar Editor\""), std::string::npos)
        << list;
    EXPECT_NE(list.find("href=\"file:///elsewhere/notes.txt\""), std::string::npos) << "the other entry stays";
    EXPECT_NE(list.find("name=\"Other Program\""), std::string::npos) << list;
}

// A dot, then Ctrl+Z takes it away and each of Ctrl+Y and Ctrl+Shift+Z
// brings it back (Ctrl+Shift+Z does not undo once more).
TEST_F(DesktopHabitsEndToEnd, CtrlYAndCtrlShiftZRedo)
{
    avatar("bob.png");
    ASSERT_NO_FATAL_FAILURE(start_editor({"bob.png"}, "bob.png"));
    const unsigned before = canvas(10, 10);
    ASSERT_EQ(before, session_rgb(avatar_test_color(0, 10, 10)));
    const unsigned dot = draw_dot("bob.png");
    ASSERT_NE(dot, before);
    for (const char *redo : {"ctrl+y", "ctrl+shift+z"}) {
        key("ctrl+z");
        ASSERT_TRUE(wait_for_screen([&] { return canvas(10, 10) == before; })) << "Ctrl+Z undoes the dot";
        key(redo);
        ASSERT_TRUE(wait_for_screen([&] { return canvas(10, 10) == dot; })) << redo << " redoes the dot";
        ASSERT_TRUE(retitled("*bob.png")) << redo;
    }
}

// With unsaved changes, Ctrl+Q asks; its Save button is drawn as the
// default, and Return answers Save: the avatar is written, the editor ends.
TEST_F(DesktopHabitsEndToEnd, ReturnAnswersTheUnsavedQuestionWithSave)
{
    const std::string path = avatar("bob.png");
    ASSERT_NO_FATAL_FAILURE(start_editor({"bob.png"}, "bob.png"));
    const unsigned dot = draw_dot("bob.png");
    const long long before = session_modified_at(path);
    // The pointer away from the question, so that no button has it.
    run({"mousemove", "5", "5", "sleep", "0.2"});
    key("ctrl+q");
    ASSERT_TRUE(wait_for_screen([&] { return unsaved_shown(); })) << "Ctrl+Q asks about the unsaved changes";
    // Save has a frame that Discard has not, at the same place of each.
    const QVGUI_ELEMENT &save = layout.unsaved_dialog->elements[2], &discard = layout.unsaved_dialog->elements[3];
    ASSERT_TRUE(wait_for_screen([&] {
        return screen.at(save.x + 1, save.y + save.h / 2) != screen.at(discard.x + 1, discard.y + discard.h / 2);
    })) << "the default button is drawn as such";
    EXPECT_EQ(screen.at(save.x + save.w / 2, save.y + 1), screen.at(save.x + 1, save.y + save.h / 2))
        << "the frame goes round it";
    key("Return");
    ASSERT_NO_FATAL_FAILURE(wait_for_exit(30, "Return saves and the editor ends"));
    ASSERT_NE(session_modified_at(path), before) << "the avatar was written";
    ALLEGRO_BITMAP *saved = al_load_bitmap(path.c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(session_rgb(al_get_pixel(saved, 10, 10)), dot);
    al_destroy_bitmap(saved);
}

// Ctrl+Shift+S with an avatar from another folder than the one the editor
// started in: a name alone typed into the chooser saves beside the avatar.
TEST_F(DesktopHabitsEndToEnd, SaveAsChooserOpensInTheAvatarsFolder)
{
    avatar("faces/bob.png");
    ASSERT_NO_FATAL_FAILURE(start_editor({"faces/bob.png"}, "bob.png"));
    key("ctrl+shift+s");
    ASSERT_NO_FATAL_FAILURE(type_in_chooser("Save Avatar As", "ctrl+a", "copy"));
    ASSERT_TRUE(written(dir + "/faces/copy.png", 0)) << "saved in the avatar's folder";
    EXPECT_TRUE(retitled("copy.png"));
    EXPECT_FALSE(al_filename_exists((dir + "/copy.png").c_str()));
}

// The first Save As of an untitled avatar opens where the editor was
// started (not in the program's own folder).
TEST_F(DesktopHabitsEndToEnd, FirstSaveAsOfAnUntitledAvatarOpensWhereTheEditorStarted)
{
    ASSERT_NO_FATAL_FAILURE(start_editor({}, "Untitled"));
    key("ctrl+shift+s");
    ASSERT_NO_FATAL_FAILURE(type_in_chooser("Save Avatar As", "ctrl+a", "fresh"));
    ASSERT_TRUE(written(dir + "/fresh.png", 0)) << "saved in the folder the editor started in";
    EXPECT_TRUE(retitled("fresh.png"));
}

}  // namespace
