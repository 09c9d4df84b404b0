#include "core/palette_loaders.h"

#include "core/raw_image.h"
#include "support/test_support.h"
#include "tests/core/pcx_writer.h"

#include <gtest/gtest.h>

namespace {

std::string small_pcx()
{
    return pcx_header(pcx_fields(2, 1, 3, 2)) + pcx_encode({10, 20, 30, 40, 50, 60});
}

std::string small_raw()
{
    std::string out;
    pcx_put16(out, 2);
    pcx_put16(out, 1);
    return out + std::string("\x00\x03", 2);
}

class PaletteLoaders : public testing::Test {
protected:
    unsigned char palette[768] = {};
    std::string dir;

    void SetUp() override
    {
        palette[9] = 1;
        palette[10] = 2;
        palette[11] = 3;
        pello_set_resource_palette(palette);
        dir = test_make_temp_dir("loaders");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { pello_set_resource_palette(nullptr); }
};

TEST_F(PaletteLoaders, LoadByFileName)
{
    std::string pcx = dir + "/a.pcx", raw = dir + "/a.raw";
    ASSERT_TRUE(test_write_file(pcx, small_pcx()));
    ASSERT_TRUE(test_write_file(raw, small_raw()));

    auto *b = static_cast<ALLEGRO_BITMAP *>(pello_pcx_resource_handler_proc(nullptr, pcx.c_str(), 0, 0, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(test_pixel(b, 1, 0), (TestRGBA{20, 40, 60, 255}));
    pello_pcx_resource_handler_destroy_proc(b);

    for (int option : {0, 1}) {
        b = static_cast<ALLEGRO_BITMAP *>(pello_raw_resource_handler_proc(nullptr, raw.c_str(), option, 0, 0));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(test_pixel(b, 0, 0).a, option ? 0 : 255);
        EXPECT_EQ(test_pixel(b, 1, 0), (TestRGBA{1, 2, 3, 255}));
        pello_raw_resource_handler_destroy_proc(b);
    }
}

TEST_F(PaletteLoaders, LoadFromOpenFileAtItsPosition)
{
    std::string bytes = "xyz" + small_pcx() + small_raw();
    ALLEGRO_FILE *file = pcx_memfile(bytes);
    al_fseek(file, 3, ALLEGRO_SEEK_SET);
    auto *a = static_cast<ALLEGRO_BITMAP *>(pello_pcx_resource_handler_proc(file, "ignored", 0, 0, 3));
    auto *b = static_cast<ALLEGRO_BITMAP *>(pello_raw_resource_handler_proc(file, "ignored", 1, 0, 0));
    al_fclose(file);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(test_pixel(a, 0, 0), (TestRGBA{10, 30, 50, 255}));
    EXPECT_EQ(test_pixel(b, 0, 0), (TestRGBA{0, 0, 0, 0}));
    pello_pcx_resource_handler_destroy_proc(a);
    pello_raw_resource_handler_destroy_proc(b);
}

TEST_F(PaletteLoaders, FailuresGiveNull)
{
    std::string missing = dir + "/missing.pcx";
    EXPECT_EQ(pello_pcx_resource_handler_proc(nullptr, missing.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(pello_raw_resource_handler_proc(nullptr, missing.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(pello_pcx_resource_handler_proc(nullptr, nullptr, 0, 0, 0), nullptr);
    std::string junk = dir + "/junk.pcx";
    ASSERT_TRUE(test_write_file(junk, "not an image"));
    EXPECT_EQ(pello_pcx_resource_handler_proc(nullptr, junk.c_str(), 0, 0, 0), nullptr);
    pello_pcx_resource_handler_destroy_proc(nullptr);
}

TEST_F(PaletteLoaders, NewBitmapFlagsAddNoPreserveTextureOnlyWhileLoading)
{
    std::string pcx = dir + "/a.pcx";
    ASSERT_TRUE(test_write_file(pcx, small_pcx()));
    int before = al_get_new_bitmap_flags();
    auto *b = static_cast<ALLEGRO_BITMAP *>(pello_pcx_resource_handler_proc(nullptr, pcx.c_str(), 0, 0, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(al_get_bitmap_flags(b) & ALLEGRO_NO_PRESERVE_TEXTURE);
    EXPECT_EQ(al_get_new_bitmap_flags(), before);
    pello_pcx_resource_handler_destroy_proc(b);
}

// A non-zero offset names a position inside a packed file; a plain file is
// not one, so nothing loads from it.
TEST_F(PaletteLoaders, OffsetIntoAPlainFileDoesNotLoad)
{
    std::string pcx = dir + "/at-offset.pcx";
    ASSERT_TRUE(test_write_file(pcx, "1234" + small_pcx()));
    EXPECT_EQ(pello_pcx_resource_handler_proc(nullptr, pcx.c_str(), 0, 0, 4), nullptr);
    EXPECT_EQ(pello_raw_resource_handler_proc(nullptr, pcx.c_str(), 0, 0, 4), nullptr);
}

}  // namespace
