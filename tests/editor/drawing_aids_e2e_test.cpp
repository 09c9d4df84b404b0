// Picking a colour from the picture and mirror drawing in the built editor
// on a private X server: with I held, a click takes a colour the palette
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

} // namespace
