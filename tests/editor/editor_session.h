// The set-up every end-to-end test of the editor shares: the built editor on
// a private X server with a window manager, in a working folder and with a
// home of its own, driven with real input through xdotool and read back from
// the pixels the X server shows. Every step waits for what it needs to see
// (a window title, a file written, a colour on the screen), never for a set
// time.
#pragma once

#include "support/run_program.h"
#include "tests/editor/chooser_driver.h"
#include "tests/editor/menu_driver.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

// Every title of the editor's window ends with the program's name.
inline const char *const session_suffix = " - Pello Deluxe Avatar Editor";
// The drawing area on the session's 1920 x 1080 screen: the 408 x 424
// screen twice enlarged.
inline const int session_area_w = 816, session_area_h = 848;
inline const int session_zoom = 2;

inline std::string session_titled(const std::string &name)
{
    return name + session_suffix;
}

// A colour as the X server shows it (0xRRGGBB), and as 8-bit RGBA.
inline unsigned session_rgb(ALLEGRO_COLOR c)
{
    unsigned char r, g, b;
    al_unmap_rgb(c, &r, &g, &b);
    return static_cast<unsigned>(r) << 16 | static_cast<unsigned>(g) << 8 | b;
}
inline TestRGBA session_rgba8(ALLEGRO_COLOR c)
{
    TestRGBA p;
    al_unmap_rgba(c, &p.r, &p.g, &p.b, &p.a);
    return p;
}

// The modification time of a file in nanoseconds, 0 when it is missing.
inline long long session_modified_at(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

class EditorSession : public testing::Test {
protected:
    TestXSession x;
    TestChild child;        // the editor, once started
    std::string dir, home;  // the editor's working folder and its per-user folders
    std::string title;      // its window's title
    int ox = -1, oy = -1;   // screen position of the drawing area
    int T = 0;              // tool strip height
    unsigned strip_rgb = 0; // the tool strip's colour at (1, 1)
    TestScreenGrab screen;  // the last grab of the drawing area

    void SetUp() override
    {
        ALLEGRO_BITMAP *strip = al_load_bitmap((test_data_dir() + "/drawing_tool_0.pcx").c_str());
        ASSERT_NE(strip, nullptr);
        T = al_get_bitmap_height(strip);
        strip_rgb = session_rgb(al_get_pixel(strip, 1, 1));
        al_destroy_bitmap(strip);
        dir = test_make_temp_dir("e2e");
        home = test_make_temp_dir("e2e-home");
        ASSERT_FALSE(dir.empty());
        ASSERT_FALSE(home.empty());
        ASSERT_TRUE(test_start_x_session(&x)) << "Xvfb and openbox must be installed";
    }

    void TearDown() override
    {
        if (child.pid > 0)
            test_finish(child, 0);
        test_stop_x_session(&x);
    }

    // Starts the editor in the test folder with `args` (and `env_changes` as
    // test_start_editor takes them) and waits until its window, titled
    // `name` + suffix, is shown and ready for input: the drawing area stays
    // where it is, under the menu bar (which comes a little after the
    // window), and shows the tool strip at its top left. The area's first
    // frame stays in `screen`.
    void start_editor(const std::vector<std::string> &args, const std::string &name,
                      const std::vector<std::string> &env_changes = {})
    {
        title = session_titled(name);
        child = test_start_editor(args, dir, home, env_changes);
        ASSERT_TRUE(test_wait_for_window(child.pid, title, session_area_w, session_area_h, 120))
            << "the editor opens " << name;
        bool placed = false;
        TestWindowFrame frame;
        TestScreenGrab corner;
        unsigned seen = 0;
        for (int attempt = 0; attempt < 150 && !placed; attempt++) {
            int x1 = -1, y1 = -1;
            usleep(200000);
            placed = test_window_origin(child.pid, title, session_area_w, session_area_h, &x1, &y1) && x1 == ox &&
                     y1 == oy && test_window_frame(child.pid, title, &frame) && oy - frame.y > 10 &&
                     test_grab_screen(x1, y1, 8, 8, &corner) && (seen = corner.at(3, 3)) == strip_rgb;
            ox = x1;
            oy = y1;
        }
        ASSERT_TRUE(placed) << "the window is shown and stays in place: area at " << ox << "," << oy
                            << ", window at " << frame.x << "," << frame.y << ", colour " << std::hex << seen
                            << " for " << strip_rgb;
        ASSERT_TRUE(test_grab_screen(ox, oy, session_area_w, session_area_h, &screen));
    }

    // Waits for the title to become `name` + suffix.
    bool retitled(const std::string &name, double seconds = 20)
    {
        if (!test_wait_for_window(child.pid, session_titled(name), session_area_w, session_area_h, seconds))
            return false;
        title = session_titled(name);
        return true;
    }

    void run(const std::vector<std::string> &args) { ASSERT_TRUE(test_xdotool(x, args)); }

    // Presses and lets go of `keys` (e.g. "ctrl+s").
    void key(const char *keys) { run({"keydown", keys, "sleep", "0.1", "keyup", keys, "sleep", "0.3"}); }

    // Presses `button` ("1" left, "3" right) at the first of the screen
    // positions, moves through the others and lets go at the last. The
    // pauses let the editor see the press, each move and the release on
    // ticks of their own, and be done with them before the next input.
    void drag_at(const std::vector<std::pair<int, int>> &points, const char *button = "1")
    {
        std::vector<std::string> args;
        for (size_t i = 0; i < points.size(); i++) {
            args.insert(args.end(), {"mousemove", std::to_string(points[i].first), std::to_string(points[i].second),
                                     "sleep", i == 0 ? "0.15" : "0.1"});
            if (i == 0)
                args.insert(args.end(), {"mousedown", button, "sleep", "0.1"});
        }
        args.insert(args.end(), {"mouseup", button, "sleep", "0.4"});
        run(args);
    }
    void click_at(int sx, int sy) { drag_at({{sx, sy}}); }
    // The same over the middles of virtual pixels.
    void drag_virtual(const std::vector<std::pair<int, int>> &pixels, const char *button = "1")
    {
        std::vector<std::pair<int, int>> points;
        for (const auto &p : pixels)
            points.push_back({ox + session_zoom * p.first + 1, oy + session_zoom * p.second + 1});
        drag_at(points, button);
    }
    // The same over canvas pixels.
    void drag(const std::vector<std::pair<int, int>> &pixels, const char *button = "1")
    {
        std::vector<std::pair<int, int>> points;
        for (const auto &p : pixels)
            points.push_back({5 * p.first + 2, T + 5 * p.second + 2});
        drag_virtual(points, button);
    }
    // A click at the middle of a virtual pixel, of a canvas pixel, and on a
    // swatch of the palette.
    void click_virtual(int vx, int vy, const char *button = "1") { drag_virtual({{vx, vy}}, button); }
    void click_canvas(int cx, int cy, const char *button = "1") { drag({{cx, cy}}, button); }
    void pick(int column, int row, const char *button = "1")
    {
        click_virtual(323 + 8 * column + 4, T + 32 + 8 * row + 4, button);
    }

    // Chooses the item running `command` from the menu bar, the items running
    // `disabled` being greyed out at the moment (menu_driver.h).
    void choose(QVF_MENU_PROC command, const std::vector<QVF_MENU_PROC> &disabled = {})
    {
        std::string why;
        ASSERT_TRUE(menu_choose({&x, child.pid, title, oy}, command, disabled, &why)) << why;
    }

    // Waits for the GTK file chooser titled `chooser` to show and have the
    // keyboard, then types `path` into a field of it: the name field it
    // opens with, its name selected to be replaced (`field_key` "ctrl+a"),
    // or its location field ("ctrl+l"); then Return until it closes.
    void type_in_chooser(const char *chooser, const char *field_key, const std::string &path)
    {
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, chooser, true, 60)) << chooser << " opens";
        ASSERT_TRUE(test_wait_for_focus(child.pid, chooser, 60)) << chooser << " has the keyboard";
        key(field_key);
        run({"type", "--delay", "30", path});
        ASSERT_TRUE(enter_in_chooser(x, child.pid, chooser)) << chooser << " closes";
    }

    // Waits until `seen` holds for a grab of the drawing area; the last grab
    // stays in `screen`.
    template <class Seen> bool wait_for_screen(Seen seen, double seconds = 60)
    {
        const double limit = test_now() + seconds;
        do {
            if (test_grab_screen(ox, oy, session_area_w, session_area_h, &screen) && seen())
                return true;
            usleep(50000);
        } while (test_now() < limit);
        return false;
    }
    // The colour the last grab shows at the middle of a virtual pixel, and
    // at the middle of a canvas pixel.
    unsigned at(int vx, int vy) const { return screen.at(session_zoom * vx + 1, session_zoom * vy + 1); }
    unsigned canvas(int cx, int cy) const { return at(5 * cx + 2, T + 5 * cy + 2); }

    // Waits until the file at `path` was written after `before` (its
    // modification time in nanoseconds, 0 when it did not exist).
    bool written(const std::string &path, long long before, double seconds = 60)
    {
        const double limit = test_now() + seconds;
        while (session_modified_at(path) == before && test_now() < limit)
            usleep(50000);
        return session_modified_at(path) != before;
    }

    // Waits up to `seconds` for the editor to end (`what` says why it
    // should), which it must do with status 0.
    void wait_for_exit(double seconds, const char *what)
    {
        TestRun result;
        ASSERT_TRUE(test_wait(child, seconds, &result)) << what;
        child.pid = -1;
        EXPECT_EQ(result.status, 0) << result.output;
    }
};
