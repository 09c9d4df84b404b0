// Avatars whose faces are not 64 x 58 in the built editor on a private X
// server: a stroke beside a small face reaches no other face, and Mirror
// works on the whole of a large face.
#include "tests/editor/avatar_files.h"
#include "tests/editor/saved_avatar_session.h"

namespace {

using FaceSizesEndToEnd = SavedAvatarSession;

// Faces of 32 x 29: black Pencil clicks at canvas pixels (40, 5) and (50,
// 20), beside the Normal face, and at (31, 5), its last column. Saved, only
// (31, 5) changed; Happy's (8, 5) and everything else are as they were.
TEST_F(FaceSizesEndToEnd, APencilClickBesideASmallFaceReachesNoOtherFace)
{
    ASSERT_TRUE(avatar_write_image(dir + "/small.png", 128, 29));
    ASSERT_NO_FATAL_FAILURE(start("small.png"));
    const long long before = session_modified_at(path());
    pick(1, 0); // black
    click_canvas(40, 5);
    click_canvas(50, 20);
    click_canvas(31, 5);
    ASSERT_TRUE(retitled("*" + name)) << "the clicks are an unsaved change";
    ASSERT_NO_FATAL_FAILURE(save(before));

    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(al_get_bitmap_width(saved), 128);
    ASSERT_EQ(al_get_bitmap_height(saved), 29);
    const TestRGBA black = test_pixel(saved, 31, 5);
    EXPECT_EQ(black.a, 255);
    EXPECT_LT(black.r + black.g + black.b, 60) << "the click on the face drew: " << int(black.r) << "," << int(black.g) << "," << int(black.b);
    int changed = 0;
    std::string where;
    for (int y = 0; y < 29; y++)
        for (int x = 0; x < 128; x++)
            if (!(x == 31 && y == 5) && !(test_pixel(saved, x, y) == session_rgba8(avatar_test_color(x / 32, x % 32, y)))) {
                if (changed++ < 8)
                    where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
    EXPECT_EQ(changed, 0) << "no other pixel changed, Happy's (8, 5) included; changed:" << where;
    al_destroy_bitmap(saved);
}

// Faces of 128 x 116 (larger than the canvas): H mirrors the whole Normal
// face, H again gives it back exactly; the other faces stay as they were.
TEST_F(FaceSizesEndToEnd, MirrorWorksOnTheWholeOfALargeFace)
{
    ASSERT_TRUE(avatar_write_image(dir + "/large.png", 512, 116));
    ASSERT_NO_FATAL_FAILURE(start("large.png"));
    long long before = session_modified_at(path());
    key("h");
    ASSERT_TRUE(retitled("*" + name));
    ASSERT_NO_FATAL_FAILURE(save(before));
    ALLEGRO_BITMAP *saved = load_saved();
    ASSERT_NE(saved, nullptr);
    int wrong = 0;
    for (int y = 0; y < 116; y++)
        for (int x = 0; x < 512; x++) {
            const int face = x / 128, fx = x % 128;
            const ALLEGRO_COLOR want = avatar_test_color(face, face == 0 ? 127 - fx : fx, y);
            wrong += !(test_pixel(saved, x, y) == session_rgba8(want));
        }
    EXPECT_EQ(wrong, 0) << "the Normal face mirrored whole, the others untouched";
    al_destroy_bitmap(saved);

    before = session_modified_at(path());
    key("h");
    ASSERT_TRUE(retitled("*" + name));
    ASSERT_NO_FATAL_FAILURE(save(before));
    saved = load_saved();
    ASSERT_NE(saved, nullptr);
    wrong = 0;
    for (int y = 0; y < 116; y++)
        for (int x = 0; x < 512; x++)
            wrong += !(test_pixel(saved, x, y) == session_rgba8(avatar_test_color(x / 128, x % 128, y)));
    EXPECT_EQ(wrong, 0) << "mirrored twice: the avatar as it was";
    al_destroy_bitmap(saved);
}

} // namespace
