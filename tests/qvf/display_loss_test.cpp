// Display loss and return: after the atlases and resources are unloaded and
// loaded again, as the found, halt and resume events do, every registered
// bitmap and font is back in its variable and the atlases hold their bitmaps.
#include "qvf/animation_file.h"
#include "qvf/atlas.h"
#include "qvf/font.h"
#include "qvf/resource.h"
#include "qvf/text.h"
#include "qvf_fixtures.h"

#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

// Builds a full set of loaded resources in SetUp. TearDown checks that destroying them brings
// qvf_resources back to its value from before SetUp, so every registration made here must be
// undone.
class DisplayLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = qvf_resources;
        dir = test_make_temp_dir("loss");
        pattern = make_pattern_bitmap(12, 10);
        png = dir + "/tile.png";
        ASSERT_TRUE(al_save_bitmap(png.c_str(), pattern));
        ttf = test_data_dir() + "/Signpgsc.ttf";
        bitmap_font_image = write_bitmap_font_image(dir);
        // The generated font is saved to a sheet and side file and then destroyed; only the files
        // are used later, by the QVF_RESOURCE_TYPE_QVF_FONT_LOAD resource.
        QVF_FONT *saved = qvf_generate_font(ttf.c_str(), 12, QVF_FONT_OUTLINE);
        ASSERT_NE(saved, nullptr);
        sheet = dir + "/sheet.png";
        ASSERT_TRUE(qvf_save_font(saved, sheet.c_str()));
        qvf_destroy_font(saved);

        // Two frame bitmaps of different sizes, 8 x 8 and 5 x 7, let the checks after reloading
        // tell them apart by width and height.
        QVF_ANIMATION *a = qvf_create_animation();
        qvf_animation_add_bitmap(a, make_pattern_bitmap(8, 8));
        qvf_animation_add_bitmap(a, make_pattern_bitmap(5, 7));
        qvf_animation_add_frame(a, 0, 0, 0, 0, -1, -1, 0, 1, 0);
        qva = dir + "/anim.qva";
        ASSERT_TRUE(qvf_save_animation(a, qva.c_str()));
        qvf_destroy_animation(a);

        load_everything();
    }
    void TearDown() override
    {
        qvf_destroy_resource(bitmap);
        qvf_destroy_resource(ttf_font);
        qvf_destroy_resource(grabbed_font);
        qvf_destroy_resource(allegro_bitmap_font);
        qvf_destroy_resource(generated);
        qvf_destroy_resource(loaded);
        qvf_destroy_animation(animation);
        qvf_destroy_atlas(atlas);
        al_destroy_bitmap(pattern);
        EXPECT_EQ(qvf_resources, baseline);
    }
    // Each resource is loaded through the address of a member. The tests see those same members
    // set to null on halt and filled again on resume, so the members themselves are what the
    // reload rewrites. The two bitmap font loads differ only in the fourth argument, 1 and 0.
    void load_everything()
    {
        ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&bitmap), QVF_RESOURCE_TYPE_BITMAP,
                                      png.c_str(), 0, 0, 0));
        ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&ttf_font), QVF_RESOURCE_TYPE_FONT,
                                      ttf.c_str(), 20, 0, 0));
        ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&grabbed_font),
                                      QVF_RESOURCE_TYPE_BITMAP_FONT, bitmap_font_image.c_str(), 1,
                                      0, 0));
        ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&allegro_bitmap_font),
                                      QVF_RESOURCE_TYPE_BITMAP_FONT, bitmap_font_image.c_str(), 0,
                                      0, 0));
        ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&generated),
                                      QVF_RESOURCE_TYPE_QVF_FONT_GEN, ttf.c_str(), 16,
                                      QVF_FONT_OUTLINE, 0));
        ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&loaded),
                                      QVF_RESOURCE_TYPE_QVF_FONT_LOAD, sheet.c_str(), 0, 0, 0));
        animation = qvf_load_animation(qva.c_str());
        ASSERT_NE(animation, nullptr);
        atlas = qvf_create_atlas(128, 128);
        ASSERT_NE(atlas, nullptr);
        // The bitmap is also added by address, so after a reload the member again points at a
        // sub-bitmap of the atlas, as expect_everything_back checks.
        ASSERT_TRUE(qvf_add_bitmap_to_atlas(atlas, &bitmap, QVF_ATLAS_TILE));
        ASSERT_TRUE(qvf_add_animation_to_atlas(atlas, animation, QVF_ATLAS_SPRITE));
    }
    void send(int type)
    {
        // Only the type is set; the rest of the event is zeroed and it goes straight to
        // qvf_event_handler, with no event queue involved.
        ALLEGRO_EVENT event;
        memset(&event, 0, sizeof(event));
        event.type = static_cast<ALLEGRO_EVENT_TYPE>(type);
        qvf_event_handler(&event);
    }
    // Checks that each member is filled and usable again. The bitmap is back on the atlas with the
    // pattern's pixels, and the fonts measure text. The loaded sheet keeps adjust 1.0. Both
    // animation frames sit on the atlas, with the second still 7 pixels high.
    void expect_everything_back()
    {
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(al_get_parent_bitmap(bitmap), atlas->bitmap) << "back on the atlas";
        EXPECT_TRUE(same_pixels(bitmap, pattern));
        ASSERT_NE(ttf_font, nullptr);
        EXPECT_GT(al_get_text_width(ttf_font, "Pello"), 0);
        ASSERT_NE(grabbed_font, nullptr);
        EXPECT_EQ(al_get_text_width(grabbed_font, "!"), 3);
        ASSERT_NE(allegro_bitmap_font, nullptr);
        ASSERT_NE(generated, nullptr);
        EXPECT_GT(qvf_get_text_width(generated, "Pello"), 2);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->adjust, 1.0f);
        for (int i = 0; i < 2; i++) {
            ASSERT_NE(animation->bitmaps->bitmap[i], nullptr) << i;
            EXPECT_EQ(al_get_parent_bitmap(animation->bitmaps->bitmap[i]), atlas->bitmap) << i;
        }
        EXPECT_EQ(al_get_bitmap_height(animation->bitmaps->bitmap[1]), 7);
    }

    std::string dir, png, ttf, bitmap_font_image, sheet, qva;
    ALLEGRO_BITMAP *pattern = nullptr;
    ALLEGRO_BITMAP *bitmap = nullptr;
    ALLEGRO_FONT *ttf_font = nullptr, *grabbed_font = nullptr, *allegro_bitmap_font = nullptr;
    QVF_FONT *generated = nullptr, *loaded = nullptr;
    QVF_ANIMATION *animation = nullptr;
    QVF_ATLAS *atlas = nullptr;
    int baseline = 0;
};

TEST_F(DisplayLoss, EverythingIsBackAfterTheDisplayIsFound)
{
    ALLEGRO_BITMAP *old_atlas = atlas->bitmap;
    QVF_FONT *old_generated = generated;
    send(ALLEGRO_EVENT_DISPLAY_FOUND);
    // A reload that handed back the same atlas bitmap and the same font would pass the later
    // checks without reloading anything, so at least one of the two pointers must change.
    EXPECT_TRUE(atlas->bitmap != old_atlas || generated != old_generated) << "really reloaded";
    expect_everything_back();
    // And again: the cycle can repeat.
    send(ALLEGRO_EVENT_DISPLAY_FOUND);
    expect_everything_back();
}

TEST_F(DisplayLoss, HaltEmptiesTheVariablesAndResumeFillsThem)
{
    // Halt empties the variables, the animation's frames and the atlas bitmap, and sets
    // qvf_halted; resume clears qvf_halted and restores them all.
    send(ALLEGRO_EVENT_DISPLAY_HALT_DRAWING);
    EXPECT_EQ(qvf_halted, 1);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(generated, nullptr);
    EXPECT_EQ(ttf_font, nullptr);
    EXPECT_EQ(animation->bitmaps->bitmap[0], nullptr);
    EXPECT_EQ(atlas->bitmap, nullptr);
    send(ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING);
    EXPECT_EQ(qvf_halted, 0);
    expect_everything_back();
}

TEST_F(DisplayLoss, ClonesMadeBeforeALossComeBackToo)
{
    // The clone is made while the atlas is live, but only the original animation was added to the
    // atlas. The clone's frames therefore come back as standalone bitmaps with no parent.
    QVF_ANIMATION *clone = qvf_clone_animation(animation);
    ASSERT_NE(clone, nullptr);
    send(ALLEGRO_EVENT_DISPLAY_FOUND);
    ASSERT_NE(clone->bitmaps->bitmap[1], nullptr);
    EXPECT_EQ(al_get_bitmap_width(clone->bitmaps->bitmap[1]), 5);
    EXPECT_EQ(al_get_parent_bitmap(clone->bitmaps->bitmap[1]), nullptr) << "the clone was never on the atlas";
    qvf_destroy_animation(clone);
    expect_everything_back();
}
