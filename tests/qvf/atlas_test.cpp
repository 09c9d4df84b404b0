// Texture atlases: placement row by row, tile and sprite borders, and the
// rebuild after the atlas bitmaps were lost.
#include "qvf/atlas.h"
#include "qvf/resource.h"
#include "qvf_fixtures.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <algorithm>

// Keeps every atlas the test made and destroys them all in TearDown, then checks the global atlas
// count is back where it began.
class Atlases : public ::testing::Test {
protected:
    void SetUp() override { baseline = qvf_atlases; }
    void TearDown() override
    {
        for (QVF_ATLAS *a : made)
            qvf_destroy_atlas(a);
        EXPECT_EQ(qvf_atlases, baseline);
    }
    QVF_ATLAS *create(int w, int h)
    {
        // A failed create, as at the atlas limit, returns null and is not recorded.
        QVF_ATLAS *a = qvf_create_atlas(w, h);
        if (a)
            made.push_back(a);
        return a;
    }
    std::vector<QVF_ATLAS *> made;
    int baseline = 0;
};

TEST_F(Atlases, NewAtlasIsTransparentAndStartsAtOneOne)
{
    QVF_ATLAS *a = create(32, 16);
    ASSERT_NE(a, nullptr);
    // A new atlas is appended as the last entry of qvf_atlas.
    EXPECT_EQ(qvf_atlas[qvf_atlases - 1], a);
    EXPECT_EQ(a->x, 1);
    EXPECT_EQ(a->y, 1);
    EXPECT_EQ(a->line_height, 0);
    EXPECT_EQ(a->bitmaps, 0);
    EXPECT_EQ(al_get_bitmap_width(a->bitmap), 32);
    // The atlas bitmap starts fully transparent.
    EXPECT_EQ(test_pixel(a->bitmap, 5, 5), (TestRGBA{0, 0, 0, 0}));
}

TEST_F(Atlases, TwentyPixelTilesOnA64Atlas)
{
    QVF_ATLAS *a = create(64, 64);
    ALLEGRO_BITMAP *tile[5];
    for (ALLEGRO_BITMAP *&t : tile)
        t = make_pattern_bitmap(20, 20);
    ALLEGRO_BITMAP *fifth = tile[4];
    // Each bitmap is passed by address because a successful add replaces it with a sub-bitmap of
    // the atlas.
    for (ALLEGRO_BITMAP *&t : tile)
        EXPECT_TRUE(qvf_add_bitmap_to_atlas(a, &t, QVF_ATLAS_TILE));
    // Each 20-pixel tile takes a 22-pixel cell with a 1-pixel border on each side: cells start at
    // x 1 and 23, the bitmaps at 2 and 24; a third cell would end at 45 + 22 = 67 > 64, so the row
    // wraps to y 23.
    const int expected[4][2] = {{2, 2}, {24, 2}, {2, 24}, {24, 24}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(al_get_parent_bitmap(tile[i]), a->bitmap) << i;
        EXPECT_EQ(al_get_bitmap_x(tile[i]), expected[i][0]) << i;
        EXPECT_EQ(al_get_bitmap_y(tile[i]), expected[i][1]) << i;
        EXPECT_EQ(al_get_bitmap_width(tile[i]), 20);
    }
    // The third row would also end past 64, so the fifth add fails and leaves the pointer as it
    // was.
    EXPECT_EQ(tile[4], fifth) << "no room: the fifth stays a separate bitmap";
    EXPECT_EQ(al_get_parent_bitmap(tile[4]), nullptr);
    EXPECT_EQ(a->bitmaps, 4);
    // The atlas does not free the sub-bitmaps it handed out, so each is destroyed here, and the
    // fifth tile separately.
    for (int i = 0; i < 4; i++)
        al_destroy_bitmap(tile[i]);
    al_destroy_bitmap(fifth);
}

TEST_F(Atlases, TileBorderRepeatsEdgePixelsAndSpriteBorderIsTransparent)
{
    QVF_ATLAS *a = create(64, 64);
    ALLEGRO_BITMAP *tile = make_pattern_bitmap(5, 4);
    ALLEGRO_BITMAP *original = al_clone_bitmap(tile);
    ALLEGRO_BITMAP *sprite = make_pattern_bitmap(5, 4);
    ASSERT_TRUE(qvf_add_bitmap_to_atlas(a, &tile, QVF_ATLAS_TILE));
    ASSERT_TRUE(qvf_add_bitmap_to_atlas(a, &sprite, QVF_ATLAS_SPRITE));
    EXPECT_TRUE(same_pixels(tile, original));
    EXPECT_TRUE(same_pixels(sprite, original));
    // The tile's cell is (1, 1) to (7, 6); its border copies the nearest edge.
    const int cx = 1, cy = 1;
    for (int x = 0; x < 7; x++) {
        // Clamps the cell column minus one to the tile's columns 0..4, so the border columns
        // repeat columns 0 and 4.
        int sx = std::min(std::max(x - 1, 0), 4);
        EXPECT_EQ(test_pixel(a->bitmap, cx + x, cy), test_pixel(original, sx, 0)) << x;
        EXPECT_EQ(test_pixel(a->bitmap, cx + x, cy + 5), test_pixel(original, sx, 3)) << x;
    }
    for (int y = 0; y < 6; y++) {
        int sy = std::min(std::max(y - 1, 0), 3);
        EXPECT_EQ(test_pixel(a->bitmap, cx, cy + y), test_pixel(original, 0, sy)) << y;
        EXPECT_EQ(test_pixel(a->bitmap, cx + 6, cy + y), test_pixel(original, 4, sy)) << y;
    }
    // The sprite's cell starts at x = 8; its border stays transparent.
    EXPECT_EQ(al_get_bitmap_x(sprite), 9);
    for (int y = 0; y < 6; y++) {
        // Columns 8 and 14 are the sprite cell's left and right borders.
        EXPECT_EQ(test_pixel(a->bitmap, 8, cy + y).a, 0) << y;
        EXPECT_EQ(test_pixel(a->bitmap, 14, cy + y).a, 0) << y;
    }
    al_destroy_bitmap(tile);
    al_destroy_bitmap(sprite);
    al_destroy_bitmap(original);
}

TEST_F(Atlases, PutAloneDoesNotTakeTheBitmapOver)
{
    QVF_ATLAS *a = create(16, 16);
    ALLEGRO_BITMAP *b = make_pattern_bitmap(4, 4);
    ALLEGRO_BITMAP *keep = b;
    // Copies the bitmap onto the atlas and returns the new sub-bitmap; b is neither replaced nor
    // counted by the atlas.
    ALLEGRO_BITMAP *sub = qvf_put_bitmap_on_atlas(a, &b, QVF_ATLAS_SPRITE);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(b, keep);
    EXPECT_EQ(a->bitmaps, 0);
    EXPECT_TRUE(same_pixels(sub, b));
    ALLEGRO_BITMAP *big = make_pattern_bitmap(30, 30);
    // A 30 x 30 bitmap cannot fit on a 16 x 16 atlas at all.
    EXPECT_EQ(qvf_put_bitmap_on_atlas(a, &big, QVF_ATLAS_SPRITE), nullptr);
    ALLEGRO_BITMAP *none = nullptr;
    // A null bitmap, or a null pointer to one, is refused.
    EXPECT_FALSE(qvf_add_bitmap_to_atlas(a, &none, 0));
    EXPECT_FALSE(qvf_add_bitmap_to_atlas(a, nullptr, 0));
    al_destroy_bitmap(sub);
    al_destroy_bitmap(b);
    al_destroy_bitmap(big);
}

TEST_F(Atlases, NoMoreThanThirtyTwo)
{
    // Fills the atlas table; TearDown destroys them all again.
    while (qvf_atlases < QVF_MAX_ATLASES)
        ASSERT_NE(create(4, 4), nullptr);
    EXPECT_EQ(create(4, 4), nullptr);
}

TEST_F(Atlases, RebuildPutsReloadedResourcesBackOnTheAtlas)
{
    std::string dir = test_make_temp_dir("atlas");
    std::string png = dir + "/tile.png";
    ALLEGRO_BITMAP *pattern = make_pattern_bitmap(10, 6);
    ASSERT_TRUE(al_save_bitmap(png.c_str(), pattern));

    QVF_ATLAS *a = create(64, 64);
    ALLEGRO_BITMAP *first = nullptr, *second = nullptr;
    // Both bitmaps come from the same file as separate resources.
    ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&first), 0, png.c_str(), 0, 0, 0));
    ASSERT_TRUE(qvf_load_resource(reinterpret_cast<void **>(&second), 0, png.c_str(), 0, 0, 0));
    ASSERT_TRUE(qvf_add_bitmap_to_atlas(a, &first, QVF_ATLAS_TILE));
    ASSERT_TRUE(qvf_add_bitmap_to_atlas(a, &second, QVF_ATLAS_SPRITE));
    ALLEGRO_BITMAP *loose = make_pattern_bitmap(3, 3);
    // A bitmap that is not a resource, so nothing can load it again.
    ASSERT_TRUE(qvf_add_bitmap_to_atlas(a, &loose, QVF_ATLAS_SPRITE));
    const int first_x = al_get_bitmap_x(first), second_x = al_get_bitmap_x(second);

    // Frees the atlas bitmaps; the loose sprite has no source left and is set to null.
    qvf_unload_atlases();
    EXPECT_EQ(a->bitmap, nullptr);
    EXPECT_EQ(loose, nullptr) << "a bitmap nobody can load again is emptied, not left dangling";
    qvf_unload_resources();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    // Resources are reloaded as separate whole bitmaps before the atlases are rebuilt.
    qvf_reload_resources();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(al_get_parent_bitmap(first), nullptr) << "loaded whole first";
    // The rebuild puts each reloaded resource back at its old place on the atlas.
    ASSERT_TRUE(qvf_rebuild_atlases());

    ASSERT_NE(a->bitmap, nullptr);
    EXPECT_EQ(al_get_parent_bitmap(first), a->bitmap);
    EXPECT_EQ(al_get_parent_bitmap(second), a->bitmap);
    EXPECT_EQ(al_get_bitmap_x(first), first_x);
    EXPECT_EQ(al_get_bitmap_x(second), second_x);
    EXPECT_TRUE(same_pixels(first, pattern));
    EXPECT_TRUE(same_pixels(second, pattern));
    // The loose sprite is still counted, although it was not put back.
    EXPECT_EQ(a->bitmaps, 3);

    // The resource records are freed along with their bitmaps.
    EXPECT_TRUE(qvf_destroy_resource(first));
    EXPECT_TRUE(qvf_destroy_resource(second));
    al_destroy_bitmap(pattern);
}
