// The built editor on a private X server with a window manager, driven with
// real mouse and keyboard input through xdotool: picking colours, choosing
// tools, drawing on two faces and moving a selection, checked on the pixels
// the X server shows. With PLD_SCREENSHOT set to a file name, the final
// screen is saved there.
#include "support/busy_cores.h"
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_drawing.h"
#include "support/x_session.h"
#include "tests/editor/editor_session.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

class EditorEndToEnd : public EditorSession {
protected:
    ALLEGRO_BITMAP *palette = nullptr, *checkerboard = nullptr, *strip0 = nullptr, *strip1 = nullptr;

    void SetUp() override
    {
        const std::string data = test_data_dir();
        palette = al_load_bitmap((data + "/drawing_palette.pcx").c_str());
        checkerboard = al_load_bitmap((data + "/drawing_bg.pcx").c_str());
        strip0 = al_load_bitmap((data + "/drawing_tool_0.pcx").c_str());
        strip1 = al_load_bitmap((data + "/drawing_tool_1.pcx").c_str());
        ASSERT_TRUE(palette && checkerboard && strip0 && strip1);
        ASSERT_NO_FATAL_FAILURE(EditorSession::SetUp());
    }

    void TearDown() override
    {
        if (child.pid > 0) {
            // The close button, as a user would press it; then make sure.
            for (int attempt = 0; attempt < 3 && child.pid > 0; attempt++) {
                TestRun run;
                test_request_close(child.pid, title);
                if (test_wait(child, 2, &run))
                    break;
            }
        }
        EditorSession::TearDown();
        for (ALLEGRO_BITMAP *b : {palette, checkerboard, strip0, strip1})
            if (b)
                al_destroy_bitmap(b);
    }

    // Screen coordinates of the middle of a virtual pixel.
    std::string sx(int vx) const { return std::to_string(ox + session_zoom * vx + 1); }
    std::string sy(int vy) const { return std::to_string(oy + session_zoom * vy + 1); }

    void tool(int cell) { click_virtual(32 * cell + 16, T / 2); }
    unsigned swatch_color(int column, int row)
    {
        return session_rgb(al_get_pixel(palette, 8 * column + 4, 8 * row + 4));
    }

    // A colour the screen must show at the middle of a virtual pixel, and
    // what it stands for.
    struct Sight {
        int vx, vy;
        unsigned want;
        std::string what;
    };
    Sight shows(int vx, int vy, unsigned want, const std::string &what = "") const { return {vx, vy, want, what}; }
    Sight on_canvas(int cx, int cy, unsigned want, const std::string &what = "") const
    {
        return {5 * cx + 2, T + 5 * cy + 2, want,
                what + " at canvas pixel " + std::to_string(cx) + "," + std::to_string(cy)};
    }
    Sight on_preview(int face, int px, int py, unsigned want, const std::string &what = "") const
    {
        return {8 + 80 * face + px, T + 5 * 58 + 14 + py, want,
                what + " at pixel " + std::to_string(px) + "," + std::to_string(py) + " of preview " +
                    std::to_string(face)};
    }

    // Grabs the drawing area until it shows every sight: the editor draws
    // what the input did a few ticks after it, and later on a busy machine;
    // a frame in the middle of a stroke may show the canvas before the face
    // previews. Then checks each on the last grab, so a failure names what
    // never came.
    void look(const std::vector<Sight> &sights)
    {
        wait_for_screen(
            [&] {
                for (const Sight &s : sights)
                    if (at(s.vx, s.vy) != s.want)
                        return false;
                return true;
            },
            30);
        for (const Sight &s : sights)
            EXPECT_EQ(at(s.vx, s.vy), s.want) << s.what;
    }
    unsigned checker(int vx, int vy, int grid_x, int grid_y) const
    {
        const int w = al_get_bitmap_width(checkerboard), h = al_get_bitmap_height(checkerboard);
        return session_rgb(al_get_pixel(checkerboard, (vx - grid_x) % w, (vy - grid_y) % h));
    }
};

TEST_F(EditorEndToEnd, DrawsWithTheMouseOnTwoFaces)
{
    ASSERT_NO_FATAL_FAILURE(start_editor({}, "Untitled"));

    // After the first start: Pencil, face 0, opaque black on the left
    // button, transparent on the right one.
    ASSERT_NE(session_rgb(al_get_pixel(strip0, 1, 1)), session_rgb(al_get_pixel(strip1, 1, 1)));
    look({shows(1, 1, session_rgb(al_get_pixel(strip0, 1, 1)), "the strip with Pencil selected"),
          shows(338, T + 16, 0u, "left colour opaque black"),
          shows(372, T + 16, checker(372, T + 16, 357, T + 3), "right colour transparent"),
          on_canvas(10, 10, checker(52, T + 52, 0, T), "a blank face")});

    // Face 0: skin everywhere with Fill.
    const unsigned skin = swatch_color(5, 2), black = swatch_color(1, 0), red = swatch_color(5, 6),
                   brown = swatch_color(3, 3), yellow = swatch_color(6, 4);
    pick(5, 2);
    tool(2);
    drag({{30, 30}});
    look({shows(338, T + 16, skin, "left swatch"), on_canvas(0, 0, skin), on_canvas(63, 57, skin),
          on_preview(0, 0, 0, skin), on_preview(0, 63, 57, skin)});

    // Black eyes with Filled Circle.
    pick(1, 0);
    tool(7);
    drag({{16, 14}, {20, 18}, {24, 22}});
    drag({{48, 22}, {40, 14}});
    look({on_canvas(20, 18, black), on_canvas(44, 18, black),
          on_canvas(16, 14, skin, "the box's corner is outside the circle"), on_preview(0, 20, 18, black),
          on_preview(0, 44, 18, black)});

    // A red mouth with Line (key 2) and the right button.
    pick(5, 6, "3");
    key("2");
    drag({{20, 44}, {30, 44}, {44, 44}}, "3");
    look({shows(372, T + 16, red, "right swatch"),
          shows(1, 1, session_rgb(al_get_pixel(strip1, 1, 1)), "Line selected"), on_canvas(20, 44, red),
          on_canvas(32, 44, red), on_canvas(44, 44, red), on_canvas(32, 43, skin), on_canvas(32, 45, skin),
          on_canvas(45, 44, skin), on_preview(0, 44, 44, red)});

    // Pencil (key 1): two freckles.
    key("1");
    drag({{28, 32}});
    drag({{36, 32}});
    // Brown hair with Filled Rectangle.
    pick(3, 3);
    tool(4);
    drag({{4, 2}, {30, 5}, {59, 7}});
    look({on_canvas(28, 32, black, "a freckle"), on_canvas(36, 32, black, "a freckle"), on_canvas(32, 32, skin),
          on_canvas(4, 2, brown), on_canvas(59, 7, brown), on_canvas(3, 2, skin), on_canvas(60, 7, skin),
          on_canvas(4, 8, skin), on_preview(0, 4, 2, brown), on_preview(0, 59, 7, brown)});

    // Face 1 with the Right key: blank, face 0's preview keeps its picture.
    key("Right");
    look({on_canvas(10, 10, checker(52, T + 52, 0, T), "face 1 is blank"), on_preview(0, 4, 2, brown),
          on_preview(0, 44, 18, black)});

    pick(6, 4);
    tool(2);
    drag({{2, 50}});
    pick(1, 0);
    key("7");
    drag({{14, 12}, {26, 24}});
    drag({{38, 12}, {50, 24}});
    tool(3);
    drag({{16, 36}, {48, 48}}, "3");
    look({on_canvas(0, 0, yellow), on_canvas(20, 12, black, "top of the circle"),
          on_canvas(20, 18, yellow, "inside the circle"), on_canvas(16, 36, red), on_canvas(48, 48, red),
          on_canvas(32, 42, yellow), on_preview(1, 16, 36, red), on_preview(1, 48, 48, red),
          on_preview(0, 16, 36, skin)});

    // Select around the second eye and drag it by (2, 3): it floats there,
    // outlined, with a yellow-less hole where it was.
    key("9");
    drag({{36, 10}, {53, 27}});
    drag({{44, 18}, {45, 20}, {46, 21}});
    run({"mousemove", sx(5 * 20 + 2), sy(T + 5 * 12 + 2)});
    look({on_canvas(46, 15, black, "the moved top of the eye"),
          on_canvas(44, 12, checker(5 * 44 + 2, T + 5 * 12 + 2, 0, T), "the hole"),
          shows(5 * 38, T + 5 * 20, 0u, "the outline's black line"),
          shows(5 * 38 + 1, T + 5 * 20, 0xffffffu, "the outline's white line"),
          shows(374, 389, black, "the magnifier shows the pixel under the pointer")});

    if (const char *shot = getenv("PLD_SCREENSHOT")) {
        EXPECT_TRUE(test_save_grab(screen, shot));
    }
}

// Nothing happening, the editor still draws its window now and then (the
// frame that keeps its picture); that frame must show exactly what the last
// frames showed: those drawn for input (the face labels too), and those that
// drew only the magnifier's square when the pointer moved on over the canvas.
TEST_F(EditorEndToEnd, TheWindowKeepsItsPictureWhileNothingHappens)
{
    ASSERT_NO_FATAL_FAILURE(start_editor({}, "Untitled"));
    struct {
        const char *last;
        std::vector<std::string> moves;
    } cases[] = {
        {"the pointer left the window", {"mousemove", sx(60), sy(T + 60), "sleep", "0.1", "mousemove", "0", "0"}},
        {"the pointer moved on over the canvas", {"mousemove", sx(60), sy(T + 60), "sleep", "0.3", "mousemove",
                                                  sx(73), sy(T + 67)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.last);
        TestDrawingWatch watch;
        ASSERT_TRUE(test_watch_drawing(ox, oy, session_area_w, session_area_h, &watch))
            << "the X server reports drawing";
        run(c.moves);
        bool quiet = test_wait_for_no_drawing(&watch, 0.5, 30);
        TestScreenGrab before;
        const bool grabbed = quiet && test_grab_screen(ox, oy, session_area_w, session_area_h, &before);
        const bool kept = grabbed && test_wait_for_drawing(&watch, 30);
        quiet = kept && test_wait_for_no_drawing(&watch, 0.5, 30);
        test_stop_watching_drawing(&watch);
        ASSERT_TRUE(grabbed) << "the frames for the moves came to an end";
        ASSERT_TRUE(kept) << "a frame with nothing happening";
        ASSERT_TRUE(quiet);
        ASSERT_TRUE(test_grab_screen(ox, oy, session_area_w, session_area_h, &screen));
        int apart = 0, first = -1;
        for (size_t i = 0; i < screen.rgb.size(); i++)
            if (screen.rgb[i] != before.rgb[i]) {
                if (first < 0)
                    first = static_cast<int>(i);
                apart++;
            }
        EXPECT_EQ(apart, 0) << "pixels changed, the first at " << first % screen.width << ","
                            << first / screen.width;
    }
}

// Attaching the menu bar takes rows from the drawing area, late when the
// machine is busy; the drawing area still ends at the display mode's size,
// the picture twice enlarged, and the window grows by the menu bar.
TEST_F(EditorEndToEnd, DrawingAreaKeepsItsSizeWithTheCoresBusy)
{
    title = session_titled("Untitled");
    TestBusyCores busy;
    test_start_busy_cores(&busy);
    child = test_start_editor({}, dir, home);
    const bool found = test_wait_for_window(child.pid, title, session_area_w, session_area_h, 120);
    TestWindowFrame frame;
    bool framed = false;
    for (int attempt = 0; found && attempt < 300 && !framed; attempt++) {
        framed = test_window_frame(child.pid, title, &frame) && frame.height > session_area_h;
        if (!framed)
            usleep(100000);
    }
    int x1 = -1, y1 = -1;
    const bool area = found && test_window_origin(child.pid, title, session_area_w, session_area_h, &x1, &y1);
    test_stop_busy_cores(&busy);
    ASSERT_TRUE(found) << "an 816 x 848 drawing area below the menu bar";
    EXPECT_TRUE(framed) << "the window grew by the menu bar";
    EXPECT_EQ(frame.width, session_area_w);
    ASSERT_TRUE(area);
    EXPECT_GT(y1, frame.y) << "the drawing area lies below the menu bar";
    EXPECT_EQ(frame.y + frame.height, y1 + session_area_h) << "and ends with the window";
}

} // namespace
