// Saving in the built editor on a private X server with a window manager,
// driven with real input through xdotool: a save that would replace a file
// the user did not choose asks first with the desktop's yes/no question, and
// No leaves every file as it was.
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/editor_session.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

class SaveEndToEnd : public EditorSession {
protected:
    std::string file(const std::string &name) const { return dir + "/" + name; }

    // A black pixel at (20, 20) of the face with the pencil.
    void draw_dot()
    {
        pick(1, 0);
        click_canvas(20, 20);
    }

    // Ctrl+key to the editor, once its window has the keyboard focus (after
    // a dialog closes the window manager gives it back).
    void ctrl(const char *key)
    {
        ASSERT_TRUE(test_wait_for_focus(child.pid, title, 30)) << "the editor has the keyboard focus";
        run({"keydown", "Control_L", "sleep", "0.1", "keydown", key, "sleep", "0.1", "keyup", key, "sleep", "0.1",
             "keyup", "Control_L"});
    }

    // The yes/no question the editor asks is a window of its own titled
    // with the program's name.
    static constexpr const char *question = "Pello Deluxe Avatar Editor";
    bool question_shown(double seconds = 30) { return test_wait_for_shown_window(child.pid, question, true, seconds); }

    // Presses the question's Yes or No button with its mnemonic (Alt+Y,
    // Alt+N), as a user at the keyboard would, once the question has the
    // keyboard focus: keys typed earlier go to the window that had it. Then
    // waits until the question is gone.
    void answer(bool yes)
    {
        ASSERT_TRUE(test_wait_for_focus(child.pid, question, 30)) << "the question takes the keyboard focus";
        const char *button = yes ? "y" : "n";
        run({"keydown", "Alt_L", "keydown", button, "sleep", "0.1", "keyup", button, "keyup", "Alt_L"});
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, question, false, 30)) << "the answer closes the question";
    }

    // Save As (Ctrl+A) through the GTK file chooser with a full path typed
    // into its name field, which has the focus when the chooser opens.
    // The chooser reads the typed folder while the path is typed; when it
    // has read it only after the last key (on a busy machine), it adds to
    // the name what the files shown there that begin with it have in common
    // (`added`: "bob" becomes "bob.png"), and Return then brings GTK's own
    // question about replacing that file, a window of the editor with an
    // empty title. That question is cancelled and the addition taken off
    // the end of the name again.
    void save_as(const std::string &path, const std::string &added)
    {
        static constexpr const char *chooser = "Save Avatar As";
        ctrl("a");
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, chooser, true, 30)) << "the file chooser opens";
        ASSERT_TRUE(test_wait_for_focus(child.pid, chooser, 30)) << "the chooser takes the keyboard focus";
        run({"key", "--delay", "100", "ctrl+a"});
        run({"type", "--delay", "30", path});
        bool closed = false;
        for (int attempt = 0; attempt < 2 && !closed; attempt++) {
            run({"sleep", "0.3", "key", "Return"});
            bool asked = false;
            for (double waited = 0; waited < 30 && !closed && !asked; waited += 0.2) {
                closed = test_wait_for_shown_window(child.pid, chooser, false, 0.1);
                asked = !closed && test_wait_for_focus(child.pid, "", 0.1);
            }
            if (!asked)
                break;
            run({"key", "Escape"});
            ASSERT_TRUE(test_wait_for_focus(child.pid, chooser, 30)) << "the chooser has the keyboard again";
            std::vector<std::string> keys{"key", "--delay", "100", "End"};
            keys.insert(keys.end(), added.size(), "BackSpace");
            run(keys);
        }
        ASSERT_TRUE(closed) << "the file chooser closes";
    }

    TestRGBA pixel_of(const std::string &path, int px, int py)
    {
        ALLEGRO_BITMAP *image = al_load_bitmap(path.c_str());
        EXPECT_NE(image, nullptr) << path;
        if (!image)
            return {0, 0, 0, 0};
        const TestRGBA p = test_pixel(image, px, py);
        al_destroy_bitmap(image);
        return p;
    }
};

// Save As with the name "bob" where bob.png and bob.ini exist: the chooser
// only saw "bob", so the editor asks about bob.png. No writes nothing and the
// avatar stays unsaved; Yes replaces the avatar.
TEST_F(SaveEndToEnd, SaveAsOntoAnExistingAvatarAsksFirst)
{
    ASSERT_TRUE(avatar_write_image(file("bob.png"), 256, 58));
    ASSERT_TRUE(test_write_file(file("bob.ini"), "[Tags]\nname=Old Bob\n"));
    const std::string old_png = test_read_file(file("bob.png"));
    ASSERT_NO_FATAL_FAILURE(start_editor({}, "Untitled"));
    draw_dot();
    ASSERT_TRUE(retitled("*Untitled"));

    save_as(file("bob"), ".png");
    ASSERT_TRUE(question_shown()) << "replacing bob.png is asked about";
    answer(false);
    EXPECT_TRUE(retitled("*Untitled", 5)) << "No: still untitled and unsaved";
    EXPECT_EQ(test_read_file(file("bob.png")), old_png);
    EXPECT_EQ(test_read_file(file("bob.ini")), "[Tags]\nname=Old Bob\n");
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"bob.png", "bob.ini"}));

    save_as(file("bob"), ".png");
    ASSERT_TRUE(question_shown());
    answer(true);
    ASSERT_TRUE(retitled("bob.png")) << "Yes: saved under the name";
    EXPECT_EQ(pixel_of(file("bob.png"), 20, 20), (TestRGBA{0, 0, 0, 255})) << "the new picture";
    EXPECT_EQ(test_read_file(file("bob.ini")).find("Old Bob"), std::string::npos) << "the new tags";
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"bob.png", "bob.ini", "bob.qva"}));
}

// An avatar opened from a BMP, which cannot keep transparency, is saved as
// face.png beside it. A different face.png there is another picture: the
// editor asks first; No writes nothing and leaves the avatar unsaved, Yes
// replaces it, and from then on the PNG is the avatar's file. The BMP is never
// written.
TEST_F(SaveEndToEnd, BmpAvatarIsSavedAsAPngBesideItAskingBeforeReplacingOne)
{
    ASSERT_TRUE(test_write_image(file("face.bmp"), 256, 58, 0,
                                 [](int px, int py) { return avatar_test_color(px / 64, px % 64, py); }));
    ASSERT_TRUE(test_write_image(file("face.png"), 256, 58, 0,
                                 [](int, int) { return al_map_rgba(10, 200, 30, 255); }));
    const std::string bmp = test_read_file(file("face.bmp"));
    const std::string other = test_read_file(file("face.png"));
    ASSERT_NO_FATAL_FAILURE(start_editor({file("face.bmp")}, "face.bmp"));
    draw_dot();
    pick(0, 0);
    click_canvas(30, 20); // erased: a pixel a BMP could not keep
    ASSERT_TRUE(retitled("*face.bmp"));

    ctrl("s");
    ASSERT_TRUE(question_shown()) << "replacing the other face.png is asked about";
    answer(false);
    // The editor has done with that save once it asks again; only then are
    // the files looked at, so a late write would be seen.
    ctrl("s");
    ASSERT_TRUE(question_shown()) << "No: still unsaved, so saving asks again";
    EXPECT_EQ(test_read_file(file("face.png")), other) << "No replaced nothing";
    EXPECT_EQ(test_read_file(file("face.bmp")), bmp);
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"face.bmp", "face.png"}));
    EXPECT_TRUE(retitled("*face.bmp", 5)) << "No: unsaved, still the BMP";

    answer(true);
    ASSERT_TRUE(retitled("face.png")) << "Yes: saved as the PNG, which is edited from now on";
    EXPECT_EQ(test_read_file(file("face.bmp")), bmp) << "the BMP stays as it was";
    EXPECT_EQ(pixel_of(file("face.png"), 20, 20), (TestRGBA{0, 0, 0, 255})) << "the black dot";
    EXPECT_EQ(pixel_of(file("face.png"), 30, 20), (TestRGBA{0, 0, 0, 0})) << "the erased pixel stays transparent";
    unsigned char r, g, b;
    al_unmap_rgb(avatar_test_color(0, 21, 20), &r, &g, &b);
    EXPECT_EQ(pixel_of(file("face.png"), 21, 20), (TestRGBA{r, g, b, 255})) << "the rest of the picture";
    al_unmap_rgb(avatar_test_color(3, 5, 7), &r, &g, &b);
    EXPECT_EQ(pixel_of(file("face.png"), 3 * 64 + 5, 7), (TestRGBA{r, g, b, 255})) << "and of the other faces";
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"face.bmp", "face.png", "face.ini", "face.qva"}));

    // The PNG is the file being edited now: saving again writes it without a
    // question (one would hold the save, and the title would keep its marker).
    const std::string first_save = test_read_file(file("face.png"));
    pick(1, 0);
    click_canvas(40, 20);
    ASSERT_TRUE(retitled("*face.png"));
    ctrl("s");
    ASSERT_TRUE(retitled("face.png")) << "saved without a question";
    EXPECT_NE(test_read_file(file("face.png")), first_save);
    EXPECT_EQ(pixel_of(file("face.png"), 40, 20), (TestRGBA{0, 0, 0, 255}));
    EXPECT_EQ(test_read_file(file("face.bmp")), bmp);
}

} // namespace
