/*
 * Exercises the PCX and raw resource handler procs, which turn a file name, an already open file
 * or an offset inside a packed file into a bitmap, and the destroy procs that free it. The fixture
 * installs a 256-entry palette whose entry 3 is (1, 2, 3), the source of the raw images' colours,
 * and clears it again afterwards. small_pcx and small_raw build tiny images whose pixels can be
 * predicted from that palette. The last test registers both handlers in the qvf resource table,
 * then checks that unloading empties the caller's pointers and that reloading fills them again
 * from the same arguments.
 */
#include "core/palette_loaders.h"

#include "core/packfile.h"
#include "core/raw_image.h"
#include "qvf/resource.h"
#include "support/test_support.h"
#include "tests/core/pcx_writer.h"

#include <gtest/gtest.h>

namespace {

std::string small_pcx()
{
    // A 2 × 1 true-colour image with 3 planes of 2 bytes each: red 10, 20, green 30, 40, blue 50,
    // 60. Pixel (0, 0) is therefore (10, 30, 50) and pixel (1, 0) is (20, 40, 60).
    return pcx_header(pcx_fields(2, 1, 3, 2)) + pcx_encode({10, 20, 30, 40, 50, 60});
}

std::string small_raw()
{
    // A 2 × 1 raw image: a 16-bit little-endian width and height, then one palette index per
    // pixel, here 0 and 3.
    std::string out;
    pcx_put16(out, 2);
    pcx_put16(out, 1);
    return out + std::string("\x00\x03", 2);
}

class PaletteLoaders : public testing::Test {
protected:
    // Three bytes per entry for 256 entries, all zero until SetUp sets entry 3.
    unsigned char palette[768] = {};
    std::string dir;

    void SetUp() override
    {
        palette[9] = 1;
        palette[10] = 2;
        palette[11] = 3;
        // The raw loader reads this global palette, so it must be set before any raw load.
        // TearDown resets it to null so later suites start without one.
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

    // Option 0 keeps index 0 opaque, black with alpha 255 because the palette is zeroed. Option 1
    // makes it fully transparent. Index 3 stays (1, 2, 3) either way.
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
    // The PCX image starts after the 3 bytes of "xyz". The raw call then reads on from wherever
    // the PCX decode left the file, so it depends on that decode stopping right after the PCX
    // image.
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
    // A null name is refused rather than opened.
    EXPECT_EQ(pello_pcx_resource_handler_proc(nullptr, nullptr, 0, 0, 0), nullptr);
    std::string junk = dir + "/junk.pcx";
    ASSERT_TRUE(test_write_file(junk, "not an image"));
    EXPECT_EQ(pello_pcx_resource_handler_proc(nullptr, junk.c_str(), 0, 0, 0), nullptr);
    // Destroying a null bitmap must be accepted.
    pello_pcx_resource_handler_destroy_proc(nullptr);
}

TEST_F(PaletteLoaders, NewBitmapFlagsAddNoPreserveTextureOnlyWhileLoading)
{
    std::string pcx = dir + "/a.pcx";
    ASSERT_TRUE(test_write_file(pcx, small_pcx()));
    // The handler gives its own bitmap ALLEGRO_NO_PRESERVE_TEXTURE but must restore the caller's
    // new-bitmap flags afterwards.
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

// Writes `bytes` as a packed file: "w!" stored, "wp" compressed.
bool write_packed(const std::string &path, const char *mode, const std::string &bytes)
{
    PACKFILE *f = pack_fopen(path.c_str(), mode);
    if (!f)
        return false;
    // pack_fwrite returns the count written; anything short of the full size counts as failure.
    long n = pack_fwrite(bytes.data(), static_cast<long>(bytes.size()), f);
    pack_fclose(f);
    return n == static_cast<long>(bytes.size());
}

TEST_F(PaletteLoaders, OffsetIntoAPackedFile)
{
    for (const char *mode : {"w!", "wp"}) {
        // Mode "w!" stores the bytes as they are and "wp" compresses them. The offsets below are
        // positions in the unpacked bytes, so both files use the same ones.
        std::string path = dir + "/packed-" + (mode[1] == '!' ? "stored" : "compressed") + ".dat";
        ASSERT_TRUE(write_packed(path, mode, "12345" + small_pcx() + small_raw()));
        auto *a = static_cast<ALLEGRO_BITMAP *>(pello_pcx_resource_handler_proc(nullptr, path.c_str(), 0, 0, 5));
        ASSERT_NE(a, nullptr) << mode;
        EXPECT_EQ(test_pixel(a, 1, 0), (TestRGBA{20, 40, 60, 255}));
        pello_pcx_resource_handler_destroy_proc(a);
        // The raw image follows the 5 filler bytes and the whole PCX image.
        unsigned long raw_offset = 5 + small_pcx().size();
        auto *b = static_cast<ALLEGRO_BITMAP *>(
            pello_raw_resource_handler_proc(nullptr, path.c_str(), 1, 0, raw_offset));
        ASSERT_NE(b, nullptr) << mode;
        EXPECT_EQ(test_pixel(b, 0, 0), (TestRGBA{0, 0, 0, 0}));
        EXPECT_EQ(test_pixel(b, 1, 0), (TestRGBA{1, 2, 3, 255}));
        pello_raw_resource_handler_destroy_proc(b);
        // An offset past the end of the data loads nothing.
        EXPECT_EQ(pello_pcx_resource_handler_proc(nullptr, path.c_str(), 0, 0, 100000), nullptr);
    }
}

TEST_F(PaletteLoaders, RegisteredTypesLoadAndReloadThroughTheResourceManager)
{
    // Registration fills the table entries for the PCX and raw types with the same procs the tests
    // above call directly.
    pello_register_resource_loaders();
    EXPECT_EQ(qvf_resource_handler[PELLO_RESOURCE_TYPE_PCX].proc, &pello_pcx_resource_handler_proc);
    EXPECT_EQ(qvf_resource_handler[PELLO_RESOURCE_TYPE_RAW].destroy_proc,
              &pello_raw_resource_handler_destroy_proc);

    std::string pcx = dir + "/managed.pcx", raw = dir + "/managed.raw";
    ASSERT_TRUE(test_write_file(pcx, small_pcx()));
    ASSERT_TRUE(test_write_file(raw, small_raw()));
    void *a = nullptr, *b = nullptr;
    // Each load stores its bitmap through the given pointer. The manager later clears and refills
    // that same pointer.
    ASSERT_NE(qvf_load_resource(&a, PELLO_RESOURCE_TYPE_PCX, pcx.c_str(), 0, 0, 0), nullptr);
    ASSERT_NE(qvf_load_resource(&b, PELLO_RESOURCE_TYPE_RAW, raw.c_str(), 1, 0, 0), nullptr);

    // Unloading frees both bitmaps and sets a and b to null. Reloading loads them again with the
    // same names and options, so b is again transparent at index 0.
    qvf_unload_resources();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    qvf_reload_resources();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(test_pixel(static_cast<ALLEGRO_BITMAP *>(a), 0, 0), (TestRGBA{10, 30, 50, 255}));
    EXPECT_EQ(test_pixel(static_cast<ALLEGRO_BITMAP *>(b), 0, 0), (TestRGBA{0, 0, 0, 0}));
    // qvf_destroy_resource reports success for a bitmap the manager loaded.
    EXPECT_TRUE(qvf_destroy_resource(a));
    EXPECT_TRUE(qvf_destroy_resource(b));
}

}  // namespace
