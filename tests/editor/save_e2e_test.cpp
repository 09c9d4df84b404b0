// Saving in the built editor on a private X server with a window manager,
// driven with real input through xdotool: a save that would replace a file
// the user did not choose asks first with the desktop's yes/no question, and
// No leaves every file as it was.
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "tests/editor/avatar_files.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

const char *const suffix = " - Pello Deluxe Avatar Editor";
const int area_w = 816, area_h = 848; // the 408 x 424 screen twice enlarged
const int zoom = 2;

class SaveEndToEnd : public testing::Test {
protected:
    TestXSession x;
    TestChild child;
    std::string dir, home, title;
    int ox = -1, oy = -1; // screen position of the drawing area
    int T = 0;            // tool strip height

    void SetUp() override
    {
        ALLEGRO_BITMAP *strip = al_load_bitmap((test_data_dir() + "/drawing_tool_0.pcx").c_str());
        ASSERT_NE(strip, nullptr);
        T = al_get_bitmap_height(strip);
        al_destroy_bitmap(strip);
        dir = test_make_temp_dir("save-e2e");
        home = test_make_temp_dir("save-e2e-home");
        ASSERT_TRUE(test_start_x_session(&x)) << "Xvfb and openbox must be installed";
    }

    void TearDown() override
    {
        if (child.pid > 0)
            test_finish(child, 0);
        test_stop_x_session(&x);
    }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    // Starts the editor with `args` and waits until its window, titled
    // `name`, is shown and stays in place.
    void start(const std::vector<std::string> &args, const std::string &name)
    {
        title = name + suffix;
        child = test_start_editor(args, dir, home);
        ASSERT_TRUE(test_wait_for_window(child.pid, title, area_w, area_h, 60)) << "the editor shows " << name;
        bool placed = false;
        for (int attempt = 0; attempt < 100 && !placed; attempt++) {
            int x1 = -1, y1 = -1;
            usleep(200000);
            placed = test_window_origin(child.pid, title, area_w, area_h, &x1, &y1) && x1 == ox && y1 == oy;
            ox = x1;
            oy = y1;
        }
        ASSERT_TRUE(placed) << "the window is shown and stays in place";
    }

    bool retitled(const std::string &name, double seconds = 20)
    {
        if (!test_wait_for_window(child.pid, name + suffix, area_w, area_h, seconds))
            return false;
        title = name + suffix;
        return true;
    }

    void run(const std::vector<std::string> &args) { ASSERT_TRUE(test_xdotool(x, args)); }

    void click_at(int sx, int sy)
    {
        run({"mousemove", std::to_string(sx), std::to_string(sy), "sleep", "0.15", "mousedown", "1", "sleep", "0.1",
             "mouseup", "1", "sleep", "0.3"});
    }

    // A black pixel at (20, 20) of the face with the pencil.
    void draw_dot()
    {
        click_at(ox + zoom * (323 + 8 + 4), oy + zoom * (T + 32 + 4));
        click_at(ox + zoom * (5 * 20 + 2), oy + zoom * (T + 5 * 20 + 2));
    }

    void ctrl(const char *key)
    {
        run({"keydown", "Control_L", "sleep", "0.1", "keydown", key, "sleep", "0.1", "keyup", key, "sleep", "0.1",
             "keyup", "Control_L"});
    }

    // xdotool arguments finding a shown window of the editor by its title.
    std::vector<std::string> search(const std::string &pattern) const
    {
        return {"search", "--all", "--onlyvisible", "--pid", std::to_string(child.pid), "--name", pattern};
    }

    // Waits until a shown window of the editor's titled as `pattern` says
    // is there (or, with `shown` false, is gone).
    bool wait_window(const std::string &pattern, bool shown, double seconds = 30)
    {
        for (int i = 0; i < seconds * 10; i++) {
            if (test_xdotool(x, search(pattern)) == shown)
                return true;
            usleep(100000);
        }
        return false;
    }

    // The yes/no question the editor asks is a window of its own titled
    // with the program's name.
    bool question_shown(double seconds = 30) { return wait_window("^Pello Deluxe Avatar Editor$", true, seconds); }

    // Answers the question: Escape closes it unanswered, which is No; for
    // Yes, Tab moves the focus from No to Yes and Return presses it. GTK takes
    // keys only once it has drawn and focused the dialog, which on a busy
    // machine may be well after the window is shown: while the question is
    // still there after a few seconds, the window is brought forward and the
    // keys pressed again (a Tab taken without its Return would then answer
    // No, which the test sees as a failure, never as a pass).
    void answer(bool yes)
    {
        const std::string question = "^Pello Deluxe Avatar Editor$";
        bool closed = false;
        for (int attempt = 0; attempt < 10 && !closed; attempt++) {
            // Keys chained after a search would go to the found window as
            // sent events, which GTK ignores: they are typed separately.
            std::vector<std::string> activate = search(question);
            for (const char *a : {"windowactivate", "--sync", "%1"})
                activate.push_back(a);
            test_xdotool(x, activate);
            std::vector<std::string> keys = {"sleep", "0.3", "key", "--delay", "200"};
            if (yes) {
                keys.push_back("Tab");
                keys.push_back("Return");
            } else {
                keys.push_back("Escape");
            }
            test_xdotool(x, keys);
            closed = wait_window(question, false, 3);
        }
        ASSERT_TRUE(closed) << "the question closes";
    }

    // Save As (Ctrl+A) through the GTK file chooser with a full path typed.
    void save_as(const std::string &path)
    {
        ctrl("a");
        ASSERT_TRUE(wait_window("^Save Avatar As$", true)) << "the file chooser opens";
        usleep(500000); // its name field takes the focus
        run({"key", "--delay", "100", "ctrl+a"});
        run({"type", "--delay", "30", path});
        run({"sleep", "0.3", "key", "Return"});
        ASSERT_TRUE(wait_window("^Save Avatar As$", false)) << "the file chooser closes";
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
    start({}, "Untitled");
    draw_dot();
    ASSERT_TRUE(retitled("*Untitled"));

    save_as(file("bob"));
    ASSERT_TRUE(question_shown()) << "replacing bob.png is asked about";
    answer(false);
    EXPECT_TRUE(retitled("*Untitled", 5)) << "No: still untitled and unsaved";
    EXPECT_EQ(test_read_file(file("bob.png")), old_png);
    EXPECT_EQ(test_read_file(file("bob.ini")), "[Tags]\nname=Old Bob\n");
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"bob.png", "bob.ini"}));

    save_as(file("bob"));
    ASSERT_TRUE(question_shown());
    answer(true);
    ASSERT_TRUE(retitled("bob.png")) << "Yes: saved under the name";
    EXPECT_EQ(pixel_of(file("bob.png"), 20, 20), (TestRGBA{0, 0, 0, 255})) << "the new picture";
    EXPECT_EQ(test_read_file(file("bob.ini")).find("Old Bob"), std::string::npos) << "the new tags";
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"bob.png", "bob.ini", "bob.qva"}));
}

} // namespace
