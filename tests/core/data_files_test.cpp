// The editor's interface images: they must load with Allegro's own loader
// (which the editor uses for them) and fit the screen layout.
#include "core/pcx.h"

#include "support/test_support.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string data_file(const std::string &name) { return test_data_dir() + "/" + name; }

struct LoadedImage {
    ALLEGRO_BITMAP *allegro = nullptr;
    ALLEGRO_BITMAP *ours = nullptr;
    explicit LoadedImage(const std::string &name)
    {
        allegro = al_load_bitmap(data_file(name).c_str());
        ours = load_pcx(data_file(name).c_str());
    }
    ~LoadedImage()
    {
        if (allegro)
            al_destroy_bitmap(allegro);
        if (ours)
            al_destroy_bitmap(ours);
    }
    int width() const { return al_get_bitmap_width(allegro); }
    int height() const { return al_get_bitmap_height(allegro); }
};

// Both loaders read the same opaque picture.
void expect_same_opaque_pixels(const LoadedImage &image, const std::string &name)
{
    ASSERT_TRUE(image.allegro) << name;
    ASSERT_TRUE(image.ours) << name;
    ASSERT_EQ(al_get_bitmap_width(image.ours), image.width()) << name;
    ASSERT_EQ(al_get_bitmap_height(image.ours), image.height()) << name;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++) {
            TestRGBA a = test_pixel(image.allegro, x, y);
            ASSERT_EQ(a.a, 255) << name << " " << x << "," << y;
            ASSERT_EQ(test_pixel(image.ours, x, y), a) << name << " " << x << "," << y;
        }
}

TEST(DataFiles, ToolStripsAreNineCellsOfOneSize)
{
    int width = 0, height = 0;
    for (int i = 0; i < 9; i++) {
        std::string name = "drawing_tool_" + std::to_string(i) + ".pcx";
        LoadedImage image(name);
        expect_same_opaque_pixels(image, name);
        if (i == 0) {
            width = image.width();
            height = image.height();
        }
        EXPECT_EQ(image.width(), width) << name;
        EXPECT_EQ(image.height(), height) << name;
    }
    EXPECT_GE(width, 9 * 32);
    EXPECT_LE(width, 408);
    EXPECT_EQ(height, 32);
}

TEST(DataFiles, EachStripHighlightsItsOwnTool)
{
    // A strip differs from the others in its own cell: that is the highlight.
    LoadedImage strips[2] = {LoadedImage("drawing_tool_0.pcx"), LoadedImage("drawing_tool_1.pcx")};
    ASSERT_TRUE(strips[0].allegro && strips[1].allegro);
    auto cell_differs = [&](int cell) {
        for (int y = 0; y < 32; y++)
            for (int x = cell * 32; x < cell * 32 + 32; x++)
                if (!(test_pixel(strips[0].allegro, x, y) == test_pixel(strips[1].allegro, x, y)))
                    return true;
        return false;
    };
    EXPECT_TRUE(cell_differs(0));
    EXPECT_TRUE(cell_differs(1));
    for (int cell = 2; cell < 9; cell++)
        EXPECT_FALSE(cell_differs(cell)) << cell;
}

TEST(DataFiles, PaletteIs64By256WithOneMagentaSwatch)
{
    LoadedImage image("drawing_palette.pcx");
    expect_same_opaque_pixels(image, "drawing_palette.pcx");
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 256);
    int magenta = 0, distinct_rows = 0;
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 64; x++) {
            TestRGBA c = test_pixel(image.allegro, x, y);
            if (c.r == 255 && c.g == 0 && c.b == 255)
                magenta++;
        }
        if (y > 0 && !(test_pixel(image.allegro, 0, y) == test_pixel(image.allegro, 0, y - 1)))
            distinct_rows++;
    }
    EXPECT_EQ(magenta, 8 * 8);  // one swatch of 8 × 8 pixels
    EXPECT_GE(distinct_rows, 31);  // 32 rows of swatches
}

TEST(DataFiles, PaletteFrameHoldsSwatchesPaletteAndHoverSwatch)
{
    LoadedImage image("drawing_palette_gui.pcx");
    expect_same_opaque_pixels(image, "drawing_palette_gui.pcx");
    // The column: left and right swatches end at x 67, the hover swatch at
    // y 317; it must also fit beside the 320-pixel canvas on the 408 screen.
    EXPECT_GE(image.width(), 67);
    EXPECT_LE(image.width(), 408 - 320);
    EXPECT_GE(image.height(), 318);
    // Below the 32-pixel tool strip it stays clear of the magnifier at y 358.
    EXPECT_LE(32 + image.height(), 358);
}

TEST(DataFiles, CheckerboardTileHasTwoShades)
{
    LoadedImage image("drawing_bg.pcx");
    expect_same_opaque_pixels(image, "drawing_bg.pcx");
    ASSERT_GE(image.width(), 2);
    ASSERT_GE(image.height(), 2);
    TestRGBA corner = test_pixel(image.allegro, 0, 0);
    TestRGBA opposite = test_pixel(image.allegro, image.width() / 2, 0);
    EXPECT_FALSE(corner == opposite);
    // 320 × 290 canvas pixels of 5 × 5: the tile repeats on canvas pixels.
    EXPECT_EQ(320 % image.width(), 0);
    EXPECT_EQ(290 % image.height(), 0);
}

}  // namespace
