// Avatars whose faces are not 64 x 58 in the built editor on a private X
// server, driven with real input through xdotool and saved with Ctrl+S: a
// stroke beside a small face reaches no other face, and Mirror works on the
// whole of a large face. Every step waits for what it needs to see (a
// window title, a file written), never for a set time.
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "tests/editor/avatar_files.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

TestRGBA rgba8(ALLEGRO_COLOR c)
{
    TestRGBA p;
    al_unmap_rgba(c, &p.r, &p.g, &p.b, &p.a);
    return p;
}

const char *const suffix = " - Pello Deluxe Avatar Editor";
const int area_w = 816, area_h = 848; // the 408 x 424 screen twice enlarged
const int zoom = 2;

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// The modification time of a file in nanoseconds, 0 when it is missing.
long long modified_at(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

class FaceSizesEndToEnd : public testing::Test {
protected:
    TestXSession x;
    TestChild child;
    std::string dir, home, name, title;
    int ox = -1, oy = -1; // screen position of the drawing area
    int T = 0;            // tool strip height

    void SetUp() override
    {
        ALLEGRO_BITMAP *strip = al_load_bitmap((test_data_dir() + "/drawing_tool_0.pcx").c_str());
        ASSERT_NE(strip, nullptr);
        T = al_get_bitmap_height(strip);
        al_destroy_bitmap(strip);
        dir = test_make_temp_dir("face-sizes-e2e");
        home = test_make_temp_dir("face-sizes-e2e-home");
        ASSERT_TRUE(test_start_x_session(&x)) << "Xvfb and openbox must be installed";
    }

    void TearDown() override
    {
        if (child.pid > 0)
            test_finish(child, 0);
        test_stop_x_session(&x);
    }

    std::string path() const { return dir + "/" + name; }

    // Starts the editor on the avatar `file` of the test directory and waits
    // until its window is shown and stays in place.
    void start(const std::string &file)
    {
        name = file;
        title = name + suffix;
        child = test_start_editor({path()}, dir, home);
        ASSERT_TRUE(test_wait_for_window(child.pid, title, area_w, area_h, 60)) << "the editor opens " << name;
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

    void run(const std::vector<std::string> &args) { ASSERT_TRUE(test_xdotool(x, args)); }

    // A click at the middle of a virtual pixel.
    void click_virtual(int vx, int vy)
    {
        run({"mousemove", std::to_string(ox + zoom * vx + 1), std::to_string(oy + zoom * vy + 1), "sleep", "0.1",
             "mousedown", "1", "sleep", "0.1", "mouseup", "1", "sleep", "0.1"});
    }
    void click_canvas(int cx, int cy) { click_virtual(5 * cx + 2, T + 5 * cy + 2); }
    void pick(int column, int row) { click_virtual(323 + 8 * column + 4, T + 32 + 8 * row + 4); }
    void key(const char *keys) { run({"keydown", keys, "sleep", "0.1", "keyup", keys}); }

    // Waits for the title to become `wanted` + suffix.
    bool retitled(const std::string &wanted)
    {
        if (!test_wait_for_window(child.pid, wanted + suffix, area_w, area_h, 20))
            return false;
        title = wanted + suffix;
        return true;
    }

    // Ctrl+S, then waits until the title has lost its marker and the picture
    // on disk is newer than `before`.
    void save(long long before)
    {
        key("ctrl+s");
        ASSERT_TRUE(retitled(name)) << "saved: the title loses its marker";
        const double limit = now() + 20;
        while (modified_at(path()) == before && now() < limit)
            usleep(20000);
        ASSERT_NE(modified_at(path()), before) << "the picture was written";
    }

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

// Faces of 32 x 29: black Pencil clicks at canvas pixels (40, 5) and (50,
// 20), beside the Normal face, and at (31, 5), its last column. Saved, only
// (31, 5) changed; Happy's (8, 5) and everything else are as they were.
TEST_F(FaceSizesEndToEnd, APencilClickBesideASmallFaceReachesNoOtherFace)
{
    ASSERT_TRUE(avatar_write_image(dir + "/small.png", 128, 29));
    start("small.png");
    const long long before = modified_at(path());
    pick(1, 0); // black
    click_canvas(40, 5);
    click_canvas(50, 20);
    click_canvas(31, 5);
    ASSERT_TRUE(retitled("*" + name)) << "the clicks are an unsaved change";
    save(before);

    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(al_get_bitmap_width(saved), 128);
    ASSERT_EQ(al_get_bitmap_height(saved), 29);
    const TestRGBA black = test_pixel(saved, 31, 5);
    EXPECT_EQ(black.a, 255);
    EXPECT_LT(black.r + black.g + black.b, 60) << "the click on the face drew";
    int changed = 0;
    for (int y = 0; y < 29; y++)
        for (int x = 0; x < 128; x++)
            if (!(x == 31 && y == 5))
                changed += !(test_pixel(saved, x, y) == rgba8(avatar_test_color(x / 32, x % 32, y)));
    EXPECT_EQ(changed, 0) << "no other pixel changed, Happy's (8, 5) included";
    al_destroy_bitmap(saved);
}

// Faces of 128 x 116 (larger than the canvas): H mirrors the whole Normal
// face, H again gives it back exactly; the other faces stay as they were.
TEST_F(FaceSizesEndToEnd, MirrorWorksOnTheWholeOfALargeFace)
{
    ASSERT_TRUE(avatar_write_image(dir + "/large.png", 512, 116));
    start("large.png");
    long long before = modified_at(path());
    key("h");
    ASSERT_TRUE(retitled("*" + name));
    save(before);
    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    int wrong = 0;
    for (int y = 0; y < 116; y++)
        for (int x = 0; x < 512; x++) {
            const int face = x / 128, fx = x % 128;
            const ALLEGRO_COLOR want = avatar_test_color(face, face == 0 ? 127 - fx : fx, y);
            wrong += !(test_pixel(saved, x, y) == rgba8(want));
        }
    EXPECT_EQ(wrong, 0) << "the Normal face mirrored whole, the others untouched";
    al_destroy_bitmap(saved);

    before = modified_at(path());
    key("h");
    ASSERT_TRUE(retitled("*" + name));
    save(before);
    saved = load_saved();
    ASSERT_NE(saved, nullptr);
    wrong = 0;
    for (int y = 0; y < 116; y++)
        for (int x = 0; x < 512; x++)
            wrong += !(test_pixel(saved, x, y) == rgba8(avatar_test_color(x / 128, x % 128, y)));
    EXPECT_EQ(wrong, 0) << "mirrored twice: the avatar as it was";
    al_destroy_bitmap(saved);
}

} // namespace
