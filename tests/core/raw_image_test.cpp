/*
 * Tests pello_load_raw_image_f, which reads a 16-bit width and height, then one palette index per
 * pixel, and colours the pixels from the palette set with pello_set_resource_palette. The fixture
 * installs a palette and removes it in TearDown; image builds the bytes and load decodes them from
 * a memory file. The cases cover the option that makes index 0 transparent and data that ends
 * early, whether or not the file's size is known. They also cover bad sizes, where the file is
 * left after a load, and loading with no palette.
 */
#include "core/raw_image.h"

#include "support/test_support.h"
#include "tests/core/memory_packfile.h"
#include "tests/core/pcx_writer.h"

#include <gtest/gtest.h>

namespace {

class RawImage : public testing::Test {
protected:
    unsigned char palette[768];

    void SetUp() override
    {
        for (int i = 0; i < 256; i++) {
            palette[i * 3] = static_cast<unsigned char>(i);
            palette[i * 3 + 1] = static_cast<unsigned char>(i ^ 0x55);
            // Entry i is (i, i ^ 0x55, 255 - i).
            palette[i * 3 + 2] = static_cast<unsigned char>(255 - i);
        }
        palette[0] = 9;  // entry 0 is (9, 0x55, 255): visible when opaque
        pello_set_resource_palette(palette);
    }
    void TearDown() override { pello_set_resource_palette(nullptr); }

    TestRGBA color(int i) const
    {
        return TestRGBA{palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2], 255};
    }

    // Width and height are 16-bit little-endian, followed by the indices row by row.
    static std::string image(int width, int height, const std::string &indices)
    {
        std::string out;
        pcx_put16(out, width);
        pcx_put16(out, height);
        return out + indices;
    }

    static ALLEGRO_BITMAP *load(std::string bytes, int option)
    {
        ALLEGRO_FILE *file = pcx_memfile(bytes);
        ALLEGRO_BITMAP *bitmap = pello_load_raw_image_f(file, option);
        al_fclose(file);
        return bitmap;
    }
};

TEST_F(RawImage, SetPaletteReturnsIt)
{
    EXPECT_EQ(pello_set_resource_palette(palette), palette);
    EXPECT_EQ(pello_resource_palette, palette);
}

TEST_F(RawImage, OptionZeroIsOpaqueAndOptionOneMakesIndexZeroTransparent)
{
    // 3 × 2, rows top to bottom, pixels left to right.
    std::string bytes = image(3, 2, std::string("\x00\x01\x02\x03\x00\xFF", 6));
    const unsigned char expected[6] = {0, 1, 2, 3, 0, 255};
    // Any positive option, not just 1, makes index 0 transparent; option 0 keeps it opaque.
    for (int option : {0, 1, 5}) {
        ALLEGRO_BITMAP *b = load(bytes, option);
        ASSERT_NE(b, nullptr) << option;
        EXPECT_EQ(al_get_bitmap_width(b), 3);
        EXPECT_EQ(al_get_bitmap_height(b), 2);
        for (int k = 0; k < 6; k++) {
            TestRGBA want = color(expected[k]);
            if (expected[k] == 0 && option > 0)
                want = TestRGBA{0, 0, 0, 0};
            EXPECT_EQ(test_pixel(b, k % 3, k / 3), want) << "option " << option << " pixel " << k;
        }
        al_destroy_bitmap(b);
    }
}

TEST_F(RawImage, NegativeOptionIsOpaque)
{
    ALLEGRO_BITMAP *b = load(image(1, 1, std::string(1, '\0')), -1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(test_pixel(b, 0, 0), color(0));
    al_destroy_bitmap(b);
}

TEST_F(RawImage, FileEndingBeforeTheLastPixelIsRefused)
{
    // The four bytes 00 40 00 04 state 16384 × 1024 pixels and hold none; a
    // stream of unknown size must be refused as well as a file of known size.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"2 x 2 with one index", image(2, 2, "\x07")},
        {"16384 x 1024 with nothing", std::string("\x00\x40\x00\x04", 4)},
        {"one index short", image(3, 3, std::string(8, '\x01'))},
    };
    for (const Case &c : cases) {
        for (bool size_known : {true, false}) {
            FaultyFile f;
            f.data = c.bytes;
            if (!size_known)
                f.reported_size = -1;
            // FaultyFile serves data from memory. A reported_size of -1 leaves the loader unable
            // to learn the file's size.
            ALLEGRO_FILE *file = faulty_file_open(&f);
            ALLEGRO_BITMAP *b = pello_load_raw_image_f(file, 0);
            EXPECT_EQ(b, nullptr) << c.what << (size_known ? ", size known" : ", size unknown");
            if (b)
                al_destroy_bitmap(b);
            // With the size known nothing past the header is even read.
            if (size_known) {
                // f.at counts the bytes read. A value of 4 means the loader compared width ×
                // height with the file size before reading any pixel.
                EXPECT_EQ(f.at, 4u) << c.what;
            }
            al_fclose(file);
        }
    }
    // Exactly enough bytes still load.
    ALLEGRO_BITMAP *b = load(image(3, 3, std::string(9, '\x01')), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(test_pixel(b, 2, 2), color(1));
    al_destroy_bitmap(b);
}

TEST_F(RawImage, LeavesTheFileAfterThePixels)
{
    std::string bytes = image(2, 1, "\x01\x02") + "tail";
    ALLEGRO_FILE *file = pcx_memfile(bytes);
    ALLEGRO_BITMAP *b = pello_load_raw_image_f(file, 0);
    // 4 header bytes plus 2 indices have been read; "tail" is left unread.
    EXPECT_EQ(al_ftell(file), 6);
    al_fclose(file);
    ASSERT_NE(b, nullptr);
    al_destroy_bitmap(b);
}

struct RawBadCase {
    const char *what;
    int width, height;
};

class RawImageBadSize : public RawImage, public testing::WithParamInterface<RawBadCase> {};

TEST_P(RawImageBadSize, FailsWithNull)
{
    // 64 index bytes would cover any of the small sizes, so only the width or height can cause the
    // null.
    EXPECT_EQ(load(image(GetParam().width, GetParam().height, std::string(64, '\x01')), 0), nullptr)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RawImageBadSize,
                         testing::Values(RawBadCase{"zero width", 0, 4},
                                         RawBadCase{"zero height", 4, 0},
                                         RawBadCase{"negative width", -4, 4},
                                         RawBadCase{"negative height", 4, -1},
                                         RawBadCase{"absurd size", 32767, 32767}));

TEST_F(RawImage, FailsWithoutPaletteHeaderOrFile)
{
    EXPECT_EQ(load("\x01\x00", 0), nullptr);  // header cut short
    // An empty string opens /dev/null through pcx_memfile.
    EXPECT_EQ(load("", 0), nullptr);
    EXPECT_EQ(pello_load_raw_image_f(nullptr, 0), nullptr);
    // With no palette set, even a complete 1 × 1 image is refused.
    pello_set_resource_palette(nullptr);
    EXPECT_EQ(load(image(1, 1, "\x01"), 0), nullptr);
}

}  // namespace
