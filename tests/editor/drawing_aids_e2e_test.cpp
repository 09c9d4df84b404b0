// The drawing aids in the built editor on a private X server: Shift lines,
// the pixel-perfect Pencil and the onion skin (below); and picking a colour
// from the picture and mirror drawing: with I held, a click takes a colour the palette
// does not have from the opened avatar; with M (and the grid, G) on, a Line
// and a Filled Circle drawn with it give both halves in the saved PNG. With
// PLD_MIRROR_SCREENSHOT set to a file name, the screen showing mirror
// drawing with the grid on is saved there.
#include "tests/editor/avatar_files.h"
#include "tests/editor/saved_avatar_session.h"

#include <stdlib.h>

namespace {

using DrawingAidsEndToEnd = SavedAvatarSession;

TEST_F(DrawingAidsEndToEnd, PickAColourFromThePictureAndDrawMirrored)
{
    // The colour to pick, which no swatch of the palette has.
    const ALLEGRO_COLOR picked = al_map_rgb(12, 34, 56);
    const unsigned picked_rgb = session_rgb(picked);
    ALLEGRO_BITMAP *palette = al_load_bitmap((test_data_dir() + "/drawing_palette.pcx").c_str());
    ASSERT_NE(palette, nullptr);
    for (int y = 0; y < al_get_bitmap_height(palette); y++)
        for (int x = 0; x < al_get_bitmap_width(palette); x++)
            ASSERT_NE(session_rgb(al_get_pixel(palette, x, y)), picked_rgb);
    al_destroy_bitmap(palette);

    ASSERT_TRUE(avatar_write_png(dir + "/pick.png", 256, 58, 0, [picked](int x, int y) {
        return x == 10 && y == 10 ? picked : al_map_rgba(0, 0, 0, 0);
    }));
    ASSERT_NO_FATAL_FAILURE(start("pick.png"));
    const long long before = session_modified_at(path());

    // I held over the pixel: the swatch under the palette shows it; a click
    // makes it the left colour.
    run({"keydown", "i", "mousemove", std::to_string(ox + session_zoom * (5 * 10 + 2) + 1),
         std::to_string(oy + session_zoom * (T + 5 * 10 + 2) + 1)});
    EXPECT_TRUE(wait_for_screen([&] { return at(330, T + 300) == picked_rgb; }))
        << "the colour under the pointer is shown while I is held";
    run({"mousedown", "1", "sleep", "0.1", "mouseup", "1", "sleep", "0.1", "keyup", "i"});
    ASSERT_TRUE(wait_for_screen([&] { return at(338, T + 16) == picked_rgb; })) << "the left colour";

    // Mirror drawing and the grid on; a Filled Circle (8) and a Line (2).
    key("m");
    key("g");
    key("8");
    drag({{14, 14}, {18, 18}, {22, 22}});
    key("2");
    drag({{3, 40}, {12, 40}, {20, 40}});
    EXPECT_TRUE(wait_for_screen([&] {
        return canvas(18, 18) == picked_rgb && canvas(45, 18) == picked_rgb && canvas(20, 40) == picked_rgb &&
               canvas(43, 40) == picked_rgb;
    })) << "both halves on the canvas";
    if (const char *shot = getenv("PLD_MIRROR_SCREENSHOT")) {
        EXPECT_TRUE(test_save_grab(screen, shot));
    }
    ASSERT_TRUE(retitled("*" + name));
    ASSERT_NO_FATAL_FAILURE(save(before));

    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    const TestRGBA want = session_rgba8(picked), clear{0, 0, 0, 0};
    for (int x = 0; x < 64; x++) {
        const bool on = (x >= 3 && x <= 20) || (x >= 43 && x <= 60);
        EXPECT_EQ(test_pixel(saved, x, 40), on ? want : clear) << "the line's row at " << x;
    }
    EXPECT_EQ(test_pixel(saved, 18, 18), want);
    EXPECT_EQ(test_pixel(saved, 45, 18), want);
    int asymmetric = 0, other = 0;
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 256; x++) {
            const TestRGBA p = test_pixel(saved, x, y);
            if (!(p == want) && !(p == clear))
                other++; // no grid line, no blend of colours
            if (x < 64 && !(x == 10 && y == 10) && !(x == 53 && y == 10) && !(p == test_pixel(saved, 63 - x, y)))
                asymmetric++;
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(asymmetric, 0) << "everything drawn has its mirror image";
    EXPECT_EQ(test_pixel(saved, 10, 10), want) << "the picked pixel stays";
    al_destroy_bitmap(saved);
}

// Shift held through a Line drag: every pixel of the saved line lies on one
// row, one column or one diagonal through its start. P on: a staircase
// Pencil stroke leaves no L-shaped corner pixel.
TEST_F(DrawingAidsEndToEnd, AShiftLineAndAPixelPerfectStaircase)
{
    ASSERT_TRUE(test_write_blank_image(dir + "/aids.png", 256, 58));
    ASSERT_NO_FATAL_FAILURE(start("aids.png"));
    const long long before = session_modified_at(path());
    key("2"); // Line, drawn in the first start's opaque black
    run({"keydown", "shift", "sleep", "0.1"});
    drag({{10, 10}, {20, 14}, {31, 22}}); // 21 across, 12 down: the diagonal
    run({"keyup", "shift", "sleep", "0.1"});

    key("p");
    key("1");
    drag({{10, 40}, {11, 40}, {11, 41}, {12, 41}, {12, 42}, {13, 42}, {13, 43}, {14, 43}, {14, 44}});
    ASSERT_TRUE(retitled("*" + name));
    ASSERT_NO_FATAL_FAILURE(save(before));

    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    const TestRGBA ink{0, 0, 0, 255};
    int line = 0, off_line = 0, corners = 0, stairs = 0;
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++) {
            if (!(test_pixel(saved, x, y) == ink))
                continue;
            if (y < 30) {
                const int dx = x - 10, dy = y - 10;
                line++;
                off_line += !(dx == 0 || dy == 0 || abs(dx) == abs(dy));
            } else {
                stairs++;
                const bool side = (x > 0 && test_pixel(saved, x - 1, y) == ink) || test_pixel(saved, x + 1, y) == ink;
                const bool updown = test_pixel(saved, x, y - 1) == ink || test_pixel(saved, x, y + 1) == ink;
                corners += side && updown;
            }
        }
    EXPECT_GT(line, 10);
    EXPECT_EQ(off_line, 0) << "the Shift line leaves its row, column and diagonal";
    EXPECT_EQ(test_pixel(saved, 10, 10), ink);
    EXPECT_GE(stairs, 5);
    EXPECT_EQ(corners, 0) << "a corner pixel in the pixel-perfect staircase";
    al_destroy_bitmap(saved);
}

// The onion test's avatar: a round orange Normal face with two eyes, and
// the left half of it drawn again in green on Happy.
ALLEGRO_COLOR onion_avatar_pixel(int x, int y)
{
    const int face = x / 64, fx = x % 64;
    const int dx = fx - 32, dy = y - 29;
    const bool round = dx * dx + dy * dy <= 22 * 22;
    const bool eye = (fx >= 22 && fx < 27 && y >= 20 && y < 26) || (fx >= 38 && fx < 43 && y >= 20 && y < 26);
    if (face == 0 && round)
        return eye ? al_map_rgb(40, 30, 10) : al_map_rgb(240, 160, 40);
    if (face == 1 && round && fx < 32)
        return eye ? al_map_rgb(40, 30, 10) : al_map_rgb(90, 200, 60);
    return al_map_rgba(0, 0, 0, 0);
}

// O: the Normal face shows faintly on the canvas while Happy is edited, and
// is in neither the saved Happy face nor anything else saved. With
// PLD_ONION_SCREENSHOT set to a file name, the screen with the onion skin on
// is saved there.
TEST_F(DrawingAidsEndToEnd, TheOnionSkinShowsOnTheScreenOnly)
{
    ASSERT_TRUE(avatar_write_png(dir + "/onion.png", 256, 58, 0, onion_avatar_pixel));
    ASSERT_NO_FATAL_FAILURE(start("onion.png"));
    const long long before = session_modified_at(path());
    key("Right"); // Happy: the right half blank
    const unsigned checker = canvas(45, 29);
    key("o");
    ASSERT_TRUE(wait_for_screen([&] {
        const unsigned c = canvas(45, 29);
        return c != checker && (c >> 16) > (c & 0xff) + 20; // orange-ish over the checkerboard
    })) << "Normal's right half shows faintly under Happy";
    EXPECT_NE(canvas(45, 29), session_rgb(al_map_rgb(240, 160, 40))) << "faintly, not as it is";
    EXPECT_EQ(canvas(20, 29), session_rgb(al_map_rgb(90, 200, 60))) << "Happy's own pixels over it";
    if (const char *shot = getenv("PLD_ONION_SCREENSHOT")) {
        EXPECT_TRUE(test_save_grab(screen, shot));
    }
    // A dot drawn on Happy: the only change saved.
    click_canvas(5, 5);
    ASSERT_TRUE(retitled("*" + name));
    ASSERT_NO_FATAL_FAILURE(save(before));
    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    int changed = 0;
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 256; x++) {
            const TestRGBA want = x == 64 + 5 && y == 5 ? TestRGBA{0, 0, 0, 255} : session_rgba8(onion_avatar_pixel(x, y));
            changed += !(test_pixel(saved, x, y) == want);
        }
    EXPECT_EQ(changed, 0) << "no onion in the saved faces";
    al_destroy_bitmap(saved);
}

} // namespace
