// Animations: bitmap and frame tables, the frame list, frames at a tick,
// cloning, atlases, and drawing with the mirroring corrections.
#include "qvf/animation.h"
#include "qvf/atlas.h"
#include "qvf/resource.h"
#include "qvf_fixtures.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

// Every test gets a fresh empty animation, and TearDown checks that destroying it returns the
// resource count to where it started.
class Animations : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = qvf_resources;
        animation = qvf_create_animation();
        ASSERT_NE(animation, nullptr);
    }
    void TearDown() override
    {
        qvf_destroy_animation(animation);
        EXPECT_EQ(qvf_resources, baseline);
    }
    QVF_ANIMATION *animation = nullptr;
    int baseline = 0;
};

TEST_F(Animations, NewAnimationIsEmpty)
{
    EXPECT_EQ(animation->bitmaps->count, 0);
    EXPECT_EQ(animation->frame_count, 0);
    EXPECT_EQ(animation->frame_list_length, 0);
    EXPECT_EQ(animation->flags, 0);
    EXPECT_EQ(qvf_animation_get_frame(animation, 0), nullptr);
    EXPECT_EQ(qvf_animation_get_bitmap(animation, 0), nullptr);
}

TEST_F(Animations, FrameListSkipsZeroTickFrames)
{
    // The tick counts 2, 0 and 3 give a list of 0,0,2,2,2: frame 1 has no ticks and never appears
    // in it.
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(4, 4));
    for (int ticks : {2, 0, 3})
        ASSERT_TRUE(qvf_animation_add_frame(animation, 0, 0, 0, 0, -1, -1, 0, ticks, 0));
    ASSERT_EQ(animation->frame_list_length, 5);
    const int expected[5] = {0, 0, 2, 2, 2};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(animation->frame_list[i], expected[i]) << i;

    struct Case {
        int tick;
        bool play_once;
        int frame;
    };
    // Looping, tick 5 wraps to entry 0 and tick 7 to entry 2 (7 mod 5); played once, a tick past
    // the end (5, 1000) stays on the last entry, frame 2.
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 2}, {4, false, 2},
                          {5, false, 0}, {7, false, 2}, {5, true, 2},  {1000, true, 2},
                          {3, true, 2},  {0, true, 0}};
    for (const Case &c : cases) {
        animation->flags = c.play_once ? QVF_ANIMATION_PLAY_ONCE : 0;
        EXPECT_EQ(qvf_animation_get_frame(animation, c.tick), animation->frame[c.frame])
            << c.tick << (c.play_once ? " once" : "");
    }
}

TEST_F(Animations, NegativeSizeTakesTheBitmapsAndZeroStays)
{
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(7, 3));
    // Width and height -1 take the bitmap's 7 x 3; an explicit 0 is kept as 0.
    ASSERT_TRUE(qvf_animation_add_frame(animation, 0, 1, 2, 3, -1, -1, 0.5f, 1, 0));
    ASSERT_TRUE(qvf_animation_add_frame(animation, 0, 1, 2, 3, 0, 0, 0, 1, 0));
    EXPECT_EQ(animation->frame[0]->width, 7);
    EXPECT_EQ(animation->frame[0]->height, 3);
    EXPECT_EQ(animation->frame[0]->angle, 0.5f);
    EXPECT_EQ(animation->frame[1]->width, 0);
    EXPECT_EQ(animation->frame[1]->height, 0);
}

TEST_F(Animations, DeleteOutOfRangeChangesNothing)
{
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(2, 2));
    qvf_animation_add_frame(animation, 0, 0, 0, 0, -1, -1, 0, 1, 0);
    // With one frame and one bitmap, -1, 1 and 99 are all out of range.
    for (int index : {-1, 1, 99}) {
        EXPECT_FALSE(qvf_animation_delete_frame(animation, index));
        EXPECT_FALSE(qvf_animation_delete_bitmap(animation, index));
    }
    EXPECT_EQ(animation->frame_count, 1);
    EXPECT_EQ(animation->bitmaps->count, 1);
}

TEST_F(Animations, DeletingAFrameRebuildsTheList)
{
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(2, 2));
    qvf_animation_add_frame(animation, 0, 0, 0, 0, -1, -1, 0, 2, 0);
    qvf_animation_add_frame(animation, 0, 9, 0, 0, -1, -1, 0, 1, 0);
    // Removing the 2-tick frame leaves the 1-tick frame that had x 9, and the list shrinks from 3
    // entries to 1.
    ASSERT_TRUE(qvf_animation_delete_frame(animation, 0));
    EXPECT_EQ(animation->frame_count, 1);
    EXPECT_EQ(animation->frame[0]->x, 9);
    EXPECT_EQ(animation->frame_list_length, 1);
}

TEST_F(Animations, FramePastTheBitmapListShowsNoBitmap)
{
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(2, 2));
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(3, 3));
    qvf_animation_add_frame(animation, 1, 0, 0, 0, -1, -1, 0, 1, 0);
    // Deleting bitmap 0 moves the 3 x 3 bitmap down to index 0 and leaves a count of 1.
    ASSERT_TRUE(qvf_animation_delete_bitmap(animation, 0));
    EXPECT_EQ(animation->frame[0]->bitmap, 1) << "frames are not renumbered";
    EXPECT_EQ(qvf_animation_get_bitmap(animation, 0), nullptr) << "index 1 is past the end now";
    TestCanvas canvas;
    qvf_draw_animation(animation, al_map_rgba(255, 255, 255, 255), 0, 0, 0, 0, 0);
    qvf_draw_rotated_animation(animation, al_map_rgba(255, 255, 255, 255), 0, 0, 0, 0, 0, 0, 0, 0);
    // leftmost -1 means neither draw call put a pixel on the canvas.
    EXPECT_EQ(canvas.leftmost(), -1);
}

TEST_F(Animations, EmptyFrameListAndNegativeTicksShowNothingSafely)
{
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(2, 2));
    qvf_animation_add_frame(animation, 0, 0, 0, 0, -1, -1, 0, 0, 0);
    // Only a zero-tick frame exists, so the list is empty and every tick gives null.
    EXPECT_EQ(qvf_animation_get_frame(animation, 3), nullptr);
    TestCanvas canvas;
    qvf_draw_animation(animation, al_map_rgba(255, 255, 255, 255), 0, 0, 0, 0, 0);
    EXPECT_EQ(canvas.leftmost(), -1);
    qvf_animation_add_frame(animation, 0, 0, 0, 0, -1, -1, 0, 2, 0);
    // With every list entry now naming frame 1, a negative tick still has to land inside the list.
    EXPECT_EQ(qvf_animation_get_frame(animation, -7), animation->frame[1]);
}

TEST_F(Animations, CapacitiesAreKept)
{
    for (int i = 0; i < QVF_ANIMATION_MAX_BITMAPS; i++)
        ASSERT_TRUE(qvf_animation_add_bitmap(animation, make_pattern_bitmap(1, 1)));
    ALLEGRO_BITMAP *extra = make_pattern_bitmap(1, 1);
    EXPECT_FALSE(qvf_animation_add_bitmap(animation, extra));
    al_destroy_bitmap(extra);

    ASSERT_TRUE(qvf_animation_add_frame(animation, 0, 0, 0, 0, 1, 1, 0, 1000, 0));
    EXPECT_FALSE(qvf_animation_add_frame(animation, 0, 0, 0, 0, 1, 1, 0, 25, 0))
        << "1025 ticks would overfill the frame list";
    // A huge tick count is refused rather than wrapping the total.
    EXPECT_FALSE(qvf_animation_add_frame(animation, 0, 0, 0, 0, 1, 1, 0, 2147483647, 0));
    // Zero-tick frames fill the frame table without adding list entries, so the list stays at
    // 1000.
    while (animation->frame_count < QVF_ANIMATION_MAX_FRAMES)
        ASSERT_TRUE(qvf_animation_add_frame(animation, 0, 0, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(qvf_animation_add_frame(animation, 0, 0, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_EQ(animation->frame_list_length, 1000);
}

TEST_F(Animations, CloneDuplicatesOwnBitmaps)
{
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(5, 4));
    // 4 ticks and frame flags 1, each of which the clone must carry over.
    qvf_animation_add_frame(animation, 0, 1, 2, 3, -1, -1, 0.25f, 4, 1);
    animation->flags = QVF_ANIMATION_PLAY_ONCE;
    QVF_ANIMATION *clone = qvf_clone_animation(animation);
    ASSERT_NE(clone, nullptr);
    // Without the shared flag the clone gets its own bitmap list and its own copies of the
    // bitmaps.
    EXPECT_NE(clone->bitmaps, animation->bitmaps);
    ASSERT_EQ(clone->bitmaps->count, 1);
    EXPECT_NE(clone->bitmaps->bitmap[0], animation->bitmaps->bitmap[0]);
    EXPECT_TRUE(same_pixels(clone->bitmaps->bitmap[0], animation->bitmaps->bitmap[0]));
    ASSERT_EQ(clone->frame_count, 1);
    EXPECT_EQ(clone->frame[0]->x, 1);
    EXPECT_EQ(clone->frame[0]->angle, 0.25f);
    EXPECT_EQ(clone->frame[0]->ticks, 4);
    EXPECT_EQ(clone->frame[0]->flags, 1);
    EXPECT_EQ(clone->frame_list_length, 4);
    EXPECT_EQ(clone->flags, QVF_ANIMATION_PLAY_ONCE);
    qvf_destroy_animation(clone);
}

TEST_F(Animations, CloneSharesASharedBitmapList)
{
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(5, 4));
    qvf_animation_add_frame(animation, 0, 0, 0, 0, -1, -1, 0, 1, 0);
    animation->flags = QVF_ANIMATION_SHARED_BITMAPS;
    QVF_ANIMATION *clone = qvf_clone_animation(animation);
    ASSERT_NE(clone, nullptr);
    // With the shared flag set, both animations point at one list.
    EXPECT_EQ(clone->bitmaps, animation->bitmaps);
    qvf_destroy_animation(clone);
    EXPECT_EQ(animation->bitmaps->count, 1) << "the shared list outlives the clone";
    animation->flags = 0; // the test's animation owns the list after all
}

TEST_F(Animations, CloneLoadsResourcesAgain)
{
    std::string dir = test_make_temp_dir("anim");
    std::string png = dir + "/face.png";
    ALLEGRO_BITMAP *pattern = make_pattern_bitmap(6, 5);
    ASSERT_TRUE(al_save_bitmap(png.c_str(), pattern));
    // Builds a one-frame animation from an image file: the frame takes the 6 x 5 image size, lasts
    // 1 tick, and the bitmap is registered as one resource.
    QVF_ANIMATION *loaded = qvf_load_animation_from_bitmap(png.c_str());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->frame_count, 1);
    EXPECT_EQ(loaded->frame[0]->width, 6);
    EXPECT_EQ(loaded->frame[0]->height, 5);
    EXPECT_EQ(loaded->frame[0]->ticks, 1);
    EXPECT_EQ(qvf_resources, baseline + 1);

    QVF_ANIMATION *clone = qvf_clone_animation(loaded);
    ASSERT_NE(clone, nullptr);
    // The clone's copy of a resource bitmap is registered too, so it can be reloaded on its own.
    EXPECT_EQ(qvf_resources, baseline + 2) << "the copy is a resource of its own";
    EXPECT_NE(clone->bitmaps->bitmap[0], loaded->bitmaps->bitmap[0]);
    EXPECT_TRUE(same_pixels(clone->bitmaps->bitmap[0], pattern));
    qvf_destroy_animation(clone);
    qvf_destroy_animation(loaded);
    al_destroy_bitmap(pattern);
    // A missing image file gives null and registers nothing.
    EXPECT_EQ(qvf_load_animation_from_bitmap((dir + "/missing.png").c_str()), nullptr);
}

TEST_F(Animations, DeletedBitmapKeepsReloadsInTheirSlots)
{
    std::string dir = test_make_temp_dir("anim");
    const int widths[3] = {3, 4, 5};
    for (int w : widths) {
        ALLEGRO_BITMAP *b = make_pattern_bitmap(w, 2);
        std::string name = dir + "/" + std::to_string(w) + ".png";
        ASSERT_TRUE(al_save_bitmap(name.c_str(), b));
        al_destroy_bitmap(b);
        // The count is bumped first, so the slot is the old count and the bitmap list already
        // covers it when the resource records its address.
        int slot = animation->bitmaps->count++;
        ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&animation->bitmaps->bitmap[slot]),
                                      0, name.c_str(), 0, 0, 0));
    }
    // Deleting slot 0 shifts the 4- and 5-wide bitmaps down to slots 0 and 1.
    ASSERT_TRUE(qvf_animation_delete_bitmap(animation, 0));
    qvf_unload_resources();
    // The reloaded bitmaps land in their new slots, so the resource records followed the shift and
    // slot 2 is left empty.
    qvf_reload_resources();
    ASSERT_EQ(animation->bitmaps->count, 2);
    EXPECT_EQ(al_get_bitmap_width(animation->bitmaps->bitmap[0]), 4);
    EXPECT_EQ(al_get_bitmap_width(animation->bitmaps->bitmap[1]), 5);
    EXPECT_EQ(animation->bitmaps->bitmap[2], nullptr);
}

TEST_F(Animations, AtlasTakesEveryBitmap)
{
    QVF_ATLAS *atlas = qvf_create_atlas(32, 32);
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(8, 8));
    qvf_animation_add_bitmap(animation, make_pattern_bitmap(8, 8));
    // A 32 x 32 atlas has room for both 8 x 8 sprites with their borders; each bitmap becomes a
    // sub-bitmap of the atlas.
    EXPECT_TRUE(qvf_add_animation_to_atlas(atlas, animation, QVF_ATLAS_SPRITE));
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(al_get_parent_bitmap(animation->bitmaps->bitmap[i]), atlas->bitmap);
    // The animation goes before the atlas, so its sub-bitmaps are freed before their parent; a
    // fresh one is made for TearDown to destroy.
    qvf_destroy_animation(animation);
    animation = qvf_create_animation();
    qvf_destroy_atlas(atlas);
}

// A 16-pixel-wide first frame and a narrower second one, each a solid box.
class MirroredFrames : public Animations {
protected:
    // Frame 0 uses the 16-wide bitmap, so every mirrored drawing below is measured against 16
    // units.
    void SetUp() override
    {
        Animations::SetUp();
        qvf_animation_add_bitmap(animation, make_pattern_bitmap(16, 4));
        qvf_animation_add_bitmap(animation, make_pattern_bitmap(8, 4));
        qvf_animation_add_frame(animation, 0, 0, 0, 0, -1, -1, 0, 1, 0);
    }
    // Leftmost drawn column when the second frame (x, width 8) is drawn at
    // x 100, mirrored left to right by the caller.
    int drawn_left(float frame_x, int frame_flags, int caller_flags)
    {
        // Removes the frame from the previous call, leaving only the first one.
        while (animation->frame_count > 1)
            qvf_animation_delete_frame(animation, 1);
        qvf_animation_add_frame(animation, 1, frame_x, 0, 0, -1, -1, 0, 1, frame_flags);
        TestCanvas canvas;
        // Draws frame 1 at (100, 50) with the caller's flags.
        qvf_draw_animation(animation, al_map_rgba(255, 255, 255, 255), 1, 100, 50, 0, caller_flags);
        return canvas.leftmost();
    }
};

TEST_F(MirroredFrames, CorrectionMirrorsAboutTheFirstFramesCentre)
{
    struct Case {
        float frame_x;
        int frame_flags, caller_flags;
        int left;
    };
    // Mirroring about the centre of the 16-wide first frame maps a box x..x+8 to 16-(x+8)..16-x: x
    // 4 gives 4 and x 0 gives 8, added to the drawing x of 100.
    const Case cases[] = {
        {4, 0, 0, 104},                    // no mirroring
        {4, 0, QVF_ANIMATION_FLIP_H, 104}, // box 4..12 maps onto itself
        {0, 0, QVF_ANIMATION_FLIP_H, 108}, // box 0..8 maps onto 8..16
        {0, QVF_ANIMATION_FLIP_H, 0, 108}, // the frame's own flag does the same
        {0, QVF_ANIMATION_FLIP_H, QVF_ANIMATION_FLIP_H, 100}, // both cancel out
        {0, 0, QVF_ANIMATION_FLIP_V, 100}, // top-to-bottom leaves x alone
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawn_left(c.frame_x, c.frame_flags, c.caller_flags), c.left)
            << c.frame_x << " " << c.frame_flags << " " << c.caller_flags;
}

TEST_F(MirroredFrames, FirstFrameMirroredInPlaceAndPixelsFlipped)
{
    TestCanvas canvas;
    qvf_draw_animation(animation, al_map_rgba(255, 255, 255, 255), 0, 10, 10, 0,
                       QVF_ANIMATION_FLIP_H);
    // The 16-wide first frame mirrored about its own centre keeps its place, starting at 10.
    EXPECT_EQ(canvas.leftmost(), 10);
    ALLEGRO_BITMAP *b = animation->bitmaps->bitmap[0];
    // The leftmost drawn pixel comes from the bitmap's last column, 15.
    EXPECT_EQ(canvas.at(10, 10), test_pixel(b, 15, 0)) << "drawn mirrored";
}

TEST_F(MirroredFrames, ScaledAndRotatedVariantsPlaceTheFrame)
{
    // Bitmap 1 is 8 x 4, drawn in a 16 x 8 box at offset (4, 2).
    qvf_animation_add_frame(animation, 1, 4, 2, 0, 16, 8, 0, 1, 0); // stretched twice
    {
        TestCanvas canvas;
        qvf_draw_scaled_animation(animation, al_map_rgba(255, 255, 255, 255), 1, 10, 10, 0, 2, 0);
        // Scale 2 doubles the offset to (8, 4) and the box width to 32.
        EXPECT_EQ(canvas.leftmost(), 10 + 8);
        EXPECT_EQ(canvas.rightmost(), 10 + 8 + 32 - 1);
        EXPECT_EQ(canvas.topmost(), 10 + 4);
    }
    {
        // Angle 0: the pivot (cx / sx - x, cy / sy - y), in bitmap pixels,
        // lands at (x, y); the frame offset is thus stretched with the bitmap.
        TestCanvas canvas;
        qvf_draw_rotated_animation(animation, al_map_rgba(255, 255, 255, 255), 1, 0, 0, 50, 50, 0,
                                   0, 0);
        // The 4-unit offset becomes 8 pixels because the 8-wide bitmap is stretched to a 16-wide
        // box.
        EXPECT_EQ(canvas.leftmost(), 50 + 4 * 2);
        EXPECT_EQ(canvas.rightmost(), 50 + 4 * 2 + 16 - 1);
    }
    {
        TestCanvas canvas;
        qvf_draw_rotated_scaled_animation(animation, al_map_rgba(255, 255, 255, 255), 1, 0, 0, 50,
                                          50, 0, 0, 3, 0);
        // With scale 3 the 8-wide bitmap is drawn 24 wide and the offset becomes 4 * 3.
        EXPECT_EQ(canvas.leftmost(), 50 + 4 * 3);
        EXPECT_EQ(canvas.rightmost(), 50 + 4 * 3 + 24 - 1);
    }
    {
        // The left half of the frame's box (8 of its 16 units).
        TestCanvas canvas;
        qvf_draw_scaled_rotated_animation_region(animation, 0, 0, 8, 8,
                                                 al_map_rgba(255, 255, 255, 255), 1, 0, 0, 50, 50,
                                                 0, 1, 0, 0);
        // Only the width is compared: the region covers 8 of the box's 16 units and is drawn 8
        // pixels wide.
        EXPECT_EQ(canvas.rightmost() - canvas.leftmost() + 1, 8);
    }
}
