// The canvas in the built editor on a private X server, as a new user meets
// it: the first stroke of a fresh start, a fast drag, a press that starts on
// the palette, faces of other sizes than 64 x 58 (the previews and labels in
// their place, a large face scrolled with the wheel) and the selection's
// keys, each checked in the saved file or on the screen.
#include "editor/app_state.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/saved_avatar_session.h"

#include <string>
#include <vector>

namespace {

using CanvasEndToEnd = SavedAvatarSession;

const TestRGBA opaque_black{0, 0, 0, 255}, clear{0, 0, 0, 0};

// The screen positions of the middles of canvas pixels, for xdotool.
std::vector<std::string> move_to_canvas(int ox, int oy, int T, int cx, int cy)
{
    return {"mousemove", std::to_string(ox + session_zoom * (5 * cx + 2) + 1),
            std::to_string(oy + session_zoom * (T + 5 * cy + 2) + 1)};
}

// A fresh start (no settings yet) on a blank avatar: the first Pencil click
// leaves an opaque black pixel; a fast drag of ten pointer moves with no
// pause between them leaves an unbroken line; a press on the palette taken
// onto the canvas draws nothing. Saved, exactly those pixels changed.
TEST_F(CanvasEndToEnd, FirstClickFastDragAndAPressFromThePalette)
{
    ASSERT_TRUE(test_write_blank_image(dir + "/blank.png", 256, 58));
    ASSERT_NO_FATAL_FAILURE(start("blank.png"));
    const long long before = session_modified_at(path());

    click_canvas(3, 3);
    ASSERT_TRUE(retitled("*" + name)) << "the first click is a change";

    // Ten moves along row 20, five pixels apart, as fast as xdotool sends.
    std::vector<std::string> fast = move_to_canvas(ox, oy, T, 5, 20);
    fast.insert(fast.end(), {"sleep", "0.2", "mousedown", "1"});
    for (int i = 1; i <= 10; i++) {
        const std::vector<std::string> move = move_to_canvas(ox, oy, T, 5 + 5 * i, 20);
        fast.insert(fast.end(), move.begin(), move.end());
    }
    fast.insert(fast.end(), {"mouseup", "1", "sleep", "0.4"});
    run(fast);

    // Pressed on a swatch of the palette's second row, taken onto the canvas
    // down column 30 and let go there.
    drag_virtual({{323 + 8 * 3 + 4, T + 32 + 8 * 1 + 4},
                  {250, T + 5 * 40 + 2},
                  {5 * 30 + 2, T + 5 * 40 + 2},
                  {5 * 30 + 2, T + 5 * 45 + 2}});
    ASSERT_NO_FATAL_FAILURE(save(before));

    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(test_pixel(saved, 3, 3), opaque_black) << "the first click draws opaque black";
    std::string gaps;
    for (int x = 5; x <= 55; x++)
        if (!(test_pixel(saved, x, 20) == opaque_black))
            gaps += " " + std::to_string(x);
    EXPECT_EQ(gaps, "") << "columns of row 20 the fast drag left out";
    int others = 0;
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 256; x++)
            if (!(x == 3 && y == 3) && !(y == 20 && x >= 5 && x <= 55))
                others += !(test_pixel(saved, x, y) == clear);
    EXPECT_EQ(others, 0) << "nothing else drawn: not by the press from the palette either";
    al_destroy_bitmap(saved);
}

// The screen of an avatar with faces of w x h, waiting until the canvas shows
// the Normal face's top left pixel.
class FaceSizeScreensEndToEnd : public CanvasEndToEnd {
protected:
    void open_size(int image_w, int image_h)
    {
        const std::string file = "faces" + std::to_string(image_w) + "x" + std::to_string(image_h) + ".png";
        ASSERT_TRUE(avatar_write_image(dir + "/" + file, image_w, image_h));
        ASSERT_NO_FATAL_FAILURE(start(file));
        const unsigned corner = session_rgb(avatar_test_color(0, 0, 0));
        ASSERT_TRUE(wait_for_screen([&] { return canvas(0, 0) == corner; })) << "the face on the canvas";
    }
    void quit()
    {
        key("ctrl+q");
        ASSERT_NO_FATAL_FAILURE(wait_for_exit(60, "Ctrl+Q ends the editor"));
    }
};

// The labels under the previews, and the magnifier, stay where a 64 x 58
// avatar has them (the same pixels on the screen) for faces of 64 x 30,
// 32 x 58 and 512 x 464; a narrower face's canvas is marked beyond it.
TEST_F(FaceSizeScreensEndToEnd, PreviewsAndLabelsStayInPlace)
{
    const int row = 32 + 5 * 58 + 14; // the previews' top with a 32-pixel strip
    ASSERT_NO_FATAL_FAILURE(open_size(256, 58));
    ASSERT_EQ(T, 32);
    const TestScreenGrab reference = screen;
    ASSERT_NO_FATAL_FAILURE(quit());

    struct Case {
        int image_w, image_h;
    } cases[] = {{256, 30}, {128, 58}, {2048, 464}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.image_w) + " x " + std::to_string(c.image_h));
        ASSERT_NO_FATAL_FAILURE(open_size(c.image_w, c.image_h));
        int differ = 0;
        for (int vy = row + 73; vy < APP_VIRTUAL_HEIGHT; vy++) // the labels, to the screen's bottom
            for (int vx = 0; vx < 320; vx++)
                differ += at(vx, vy) != reference.at(session_zoom * vx + 1, session_zoom * vy + 1);
        EXPECT_EQ(differ, 0) << "the labels' band as for 64 x 58";
        EXPECT_EQ(at(367, 390), 0u) << "the magnifier's square in its place";
        EXPECT_EQ(at(368, 390), 0xffffffu);
        const int fw = c.image_w / 4;
        if (fw < 64) {
            EXPECT_EQ(canvas(fw + 4, 10), 0x282830u) << "beyond the face: marked";
        }
        if (c.image_h < 58) {
            EXPECT_EQ(canvas(10, c.image_h + 4), 0x282830u) << "below the face: marked";
        }
        // Every pixel of the previews' row lies below the canvas.
        EXPECT_EQ(at(2, row - 2), 0u) << "nothing between the canvas and the previews";
        ASSERT_NO_FATAL_FAILURE(quit());
    }
}

// A 2048 x 464 avatar (faces of 512 x 464): the wheel scrolls the view to the
// bottom, Shift + wheel to the right; a dot clicked at the canvas's bottom
// right corner lands at the face's own corner in the saved file.
TEST_F(CanvasEndToEnd, ADotAfterScrollingLandsThereInALargeFace)
{
    ASSERT_TRUE(avatar_write_image(dir + "/large.png", 2048, 464));
    ASSERT_NO_FATAL_FAILURE(start("large.png"));
    const long long before = session_modified_at(path());
    std::vector<std::string> args = move_to_canvas(ox, oy, T, 30, 30);
    args.insert(args.end(), {"sleep", "0.2", "click", "--repeat", "40", "--delay", "20", "5", "sleep", "0.2",
                             "keydown", "shift", "sleep", "0.1", "click", "--repeat", "40", "--delay", "20", "5",
                             "sleep", "0.1", "keyup", "shift"});
    run(args);
    const unsigned far_corner = session_rgb(avatar_test_color(0, 510, 462));
    ASSERT_TRUE(wait_for_screen([&] { return canvas(62, 56) == far_corner; }))
        << "the view at the face's bottom right";
    pick(0, 5); // an opaque swatch
    const unsigned swatch = at(323 + 4, T + 32 + 8 * 5 + 4);
    click_canvas(63, 57);
    ASSERT_TRUE(retitled("*" + name));
    ASSERT_NO_FATAL_FAILURE(save(before));

    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    const TestRGBA dot = test_pixel(saved, 511, 463);
    EXPECT_EQ(dot.a, 255);
    EXPECT_EQ((unsigned(dot.r) << 16) | (unsigned(dot.g) << 8) | dot.b, swatch) << "the swatch's colour";
    int changed = 0;
    for (int y = 0; y < 464; y++)
        for (int x = 0; x < 2048; x++)
            if (!(x == 511 && y == 463))
                changed += !(test_pixel(saved, x, y) == session_rgba8(avatar_test_color(x / 512, x % 512, y)));
    EXPECT_EQ(changed, 0) << "only the dot";
    al_destroy_bitmap(saved);
}

// Delete clears a selection to transparent; Escape puts a dragged selection
// down where it is. Both reach the saved file.
TEST_F(CanvasEndToEnd, DeleteAndEscapeOnTheSelection)
{
    ASSERT_TRUE(avatar_write_image(dir + "/select.png", 256, 58));
    ASSERT_NO_FATAL_FAILURE(start("select.png"));
    const long long before = session_modified_at(path());
    key("9"); // Select
    drag({{2, 2}, {6, 6}, {10, 8}});
    key("Delete");
    ASSERT_TRUE(retitled("*" + name)) << "Delete is a change";

    // Pixels (20..29, 30..39) dragged 10 to the right and put down with Escape.
    drag({{20, 30}, {25, 35}, {30, 40}});
    drag({{22, 32}, {27, 32}, {32, 32}});
    key("Escape");
    ASSERT_NO_FATAL_FAILURE(save(before));

    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    int wrong = 0;
    std::string where;
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++) {
            TestRGBA want = session_rgba8(avatar_test_color(0, x, y));
            if (x >= 2 && x < 10 && y >= 2 && y < 8)
                want = clear; // deleted
            else if (x >= 30 && x < 40 && y >= 30 && y < 40)
                want = session_rgba8(avatar_test_color(0, x - 10, y)); // put down here
            else if (x >= 20 && x < 30 && y >= 30 && y < 40)
                want = clear; // lifted from here
            if (!(test_pixel(saved, x, y) == want) && wrong++ < 6)
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    EXPECT_EQ(wrong, 0) << where;
    al_destroy_bitmap(saved);
}

} // namespace
