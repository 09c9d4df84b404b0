// The built editor on a private X server with a window manager, started on
// an avatar file of a test directory, driven with real input through
// xdotool and saved with Ctrl+S. Every step waits for what it needs to see
// (a window title, a file written, a colour on the screen), never for a set
// time.
#pragma once

#include "support/run_program.h"
#include "tests/editor/menu_driver.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

inline TestRGBA session_rgba8(ALLEGRO_COLOR c)
{
    TestRGBA p;
    al_unmap_rgba(c, &p.r, &p.g, &p.b, &p.a);
    return p;
}

inline const char *const session_suffix = " - Pello Deluxe Avatar Editor";
inline const int session_area_w = 816, session_area_h = 848; // the 408 x 424 screen twice enlarged
inline const int session_zoom = 2;

inline double session_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// The modification time of a file in nanoseconds, 0 when it is missing.
inline long long session_modified_at(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

class SavedAvatarSession : public testing::Test {
protected:
    TestXSession x;
    TestChild child;
    std::string dir, home, name, title;
    int ox = -1, oy = -1; // screen position of the drawing area
    int T = 0;            // tool strip height
    unsigned strip_rgb = 0; // the tool strip's colour at (1, 1)

    void SetUp() override
    {
        ALLEGRO_BITMAP *strip = al_load_bitmap((test_data_dir() + "/drawing_tool_0.pcx").c_str());
        ASSERT_NE(strip, nullptr);
        T = al_get_bitmap_height(strip);
        unsigned char r, g, b;
        al_unmap_rgb(al_get_pixel(strip, 1, 1), &r, &g, &b);
        strip_rgb = static_cast<unsigned>(r) << 16 | static_cast<unsigned>(g) << 8 | b;
        al_destroy_bitmap(strip);
        dir = test_make_temp_dir("session-e2e");
        home = test_make_temp_dir("session-e2e-home");
        ASSERT_TRUE(test_start_x_session(&x)) << "Xvfb and openbox must be installed";
    }

    void TearDown() override
    {
        if (child.pid > 0)
            test_finish(child, 0);
        test_stop_x_session(&x);
    }

    std::string path() const { return dir + "/" + name; }

    // Starts the editor on the avatar `file` of the test directory (with no
    // file when empty: untitled) and waits until its window is shown and
    // stays in place. `env_changes` as test_start_editor takes them.
    void start(const std::string &file, const std::vector<std::string> &env_changes = {})
    {
        name = file;
        title = (name.empty() ? "Untitled" : name) + session_suffix;
        child = test_start_editor(name.empty() ? std::vector<std::string>{} : std::vector<std::string>{path()}, dir,
                                  home, env_changes);
        ASSERT_TRUE(test_wait_for_window(child.pid, title, session_area_w, session_area_h, 60)) << "the editor opens " << name;
        // Placed: the drawing area stays where it is, under the menu bar
        // (which comes a little after the window), and shows the tool strip
        // at its top left.
        bool placed = false;
        TestWindowFrame frame;
        unsigned seen = 0;
        for (int attempt = 0; attempt < 150 && !placed; attempt++) {
            int x1 = -1, y1 = -1;
            usleep(200000);
            placed = test_window_origin(child.pid, title, session_area_w, session_area_h, &x1, &y1) && x1 == ox &&
                     y1 == oy && test_window_frame(child.pid, title, &frame) && oy - frame.y > 10 &&
                     test_grab_screen(x1, y1, 8, 8, &screen) && (seen = screen.at(3, 3)) == strip_rgb;
            ox = x1;
            oy = y1;
        }
        ASSERT_TRUE(placed) << "the window is shown and stays in place: area at " << ox << "," << oy
                            << ", window at " << frame.x << "," << frame.y << ", colour " << std::hex << seen
                            << " for " << strip_rgb;
    }

    void run(const std::vector<std::string> &args) { ASSERT_TRUE(test_xdotool(x, args)); }

    // Chooses the item running `command` from the menu bar, the items running
    // `disabled` being greyed out at the moment (menu_driver.h).
    void choose(QVF_MENU_PROC command, const std::vector<QVF_MENU_PROC> &disabled = {})
    {
        std::string why;
        ASSERT_TRUE(menu_choose({&x, child.pid, title, oy}, command, disabled, &why)) << why;
    }

    // A click at the middle of a virtual pixel.
    void click_virtual(int vx, int vy)
    {
        run({"mousemove", std::to_string(ox + session_zoom * vx + 1), std::to_string(oy + session_zoom * vy + 1), "sleep", "0.1",
             "mousedown", "1", "sleep", "0.1", "mouseup", "1", "sleep", "0.1"});
    }
    // Presses the left button over the first canvas pixel, moves through
    // the others and lets go over the last.
    void drag(const std::vector<std::pair<int, int>> &pixels)
    {
        std::vector<std::string> args;
        for (size_t i = 0; i < pixels.size(); i++) {
            args.insert(args.end(), {"mousemove", std::to_string(ox + session_zoom * (5 * pixels[i].first + 2) + 1),
                                     std::to_string(oy + session_zoom * (T + 5 * pixels[i].second + 2) + 1),
                                     "sleep", "0.1"});
            if (i == 0)
                args.insert(args.end(), {"mousedown", "1", "sleep", "0.1"});
        }
        args.insert(args.end(), {"mouseup", "1", "sleep", "0.1"});
        run(args);
    }
    void click_canvas(int cx, int cy) { click_virtual(5 * cx + 2, T + 5 * cy + 2); }
    void pick(int column, int row) { click_virtual(323 + 8 * column + 4, T + 32 + 8 * row + 4); }
    void key(const char *keys) { run({"keydown", keys, "sleep", "0.1", "keyup", keys}); }

    // Waits for the title to become `wanted` + session_suffix.
    bool retitled(const std::string &wanted, double seconds = 20)
    {
        if (!test_wait_for_window(child.pid, wanted + session_suffix, session_area_w, session_area_h, seconds))
            return false;
        title = wanted + session_suffix;
        return true;
    }

    // Ctrl+S, then waits until the title has lost its marker and the picture
    // on disk is newer than `before`.
    void save(long long before)
    {
        key("ctrl+s");
        ASSERT_TRUE(retitled(name)) << "saved: the title loses its marker";
        const double limit = session_now() + 20;
        while (session_modified_at(path()) == before && session_now() < limit)
            usleep(20000);
        ASSERT_NE(session_modified_at(path()), before) << "the picture was written";
    }

    // Waits until `seen` holds for a grab of the drawing area; the last grab
    // stays in `screen`.
    TestScreenGrab screen;
    template <class Seen> bool wait_for_screen(Seen seen, double seconds = 20)
    {
        const double limit = session_now() + seconds;
        do {
            if (test_grab_screen(ox, oy, session_area_w, session_area_h, &screen) && seen())
                return true;
            usleep(50000);
        } while (session_now() < limit);
        return false;
    }
    // The colour the last grab shows at the middle of a virtual pixel, and
    // at the middle of a canvas pixel.
    unsigned at(int vx, int vy) const { return screen.at(session_zoom * vx + 1, session_zoom * vy + 1); }
    unsigned canvas(int cx, int cy) const { return at(5 * cx + 2, T + 5 * cy + 2); }

    ALLEGRO_BITMAP *load_saved()
    {
        ALLEGRO_STATE state;
        al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        ALLEGRO_BITMAP *b = al_load_bitmap(path().c_str());
        al_restore_state(&state);
        return b;
    }
};
