// Resources stored at an offset inside a packed file, loaded through the
// resource manager with the palette image loaders.
#include <gtest/gtest.h>

#include <string>

#include "core/packfile.h"
#include "core/palette_loaders.h"
#include "qvf/resource.h"
#include "support/test_support.h"
#include "tests/core/pcx_writer.h"

namespace {

// A 3 x 2 PCX of 8-bit indices (lines padded to 4 bytes) with its palette:
// index 0 transparent black, 1 red, 2 green, 3 blue.
std::string indexed_pcx()
{
    return pcx_header(pcx_fields(3, 2, 1, 4)) + pcx_encode({1, 2, 3, 99, 0, 0, 1, 99}) +
           pcx_palette({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
}

class PackedResource : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        packfile_password(nullptr);
        pello_register_resource_loaders();
        dir = test_make_temp_dir("packed-resource");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { packfile_password(nullptr); }
    std::string dir;
};

INSTANTIATE_TEST_SUITE_P(StoredAndCompressed, PackedResource, testing::Values("w!", "wp"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[1] == 'p' ? "Compressed" : "Stored");
                         });

void expect_picture(ALLEGRO_BITMAP *b)
{
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(al_get_bitmap_width(b), 3);
    EXPECT_EQ(al_get_bitmap_height(b), 2);
    EXPECT_EQ(test_pixel(b, 0, 0), (TestRGBA{255, 0, 0, 255}));
    EXPECT_EQ(test_pixel(b, 1, 0), (TestRGBA{0, 255, 0, 255}));
    EXPECT_EQ(test_pixel(b, 2, 0), (TestRGBA{0, 0, 255, 255}));
    EXPECT_EQ(test_pixel(b, 0, 1).a, 0);
    EXPECT_EQ(test_pixel(b, 2, 1), (TestRGBA{255, 0, 0, 255}));
}

TEST_P(PackedResource, PcxAtAnOffsetLoadsAndReloadsThroughTheResourceManager)
{
    // The packed file holds other data first, then the picture, then more.
    const std::string head(4321, 'h');
    const std::string path = dir + "/bundle.dat";
    PACKFILE *f = pack_fopen(path.c_str(), GetParam());
    ASSERT_NE(f, nullptr);
    const std::string content = head + indexed_pcx() + "more data after the picture";
    ASSERT_EQ(pack_fwrite(content.data(), static_cast<long>(content.size()), f), static_cast<long>(content.size()));
    ASSERT_EQ(pack_fclose(f), 0);

    void *picture = nullptr;
    ASSERT_NE(qvf_load_resource(&picture, PELLO_RESOURCE_TYPE_PCX, path.c_str(), 0, 0, head.size()), nullptr);
    expect_picture(static_cast<ALLEGRO_BITMAP *>(picture));

    // Lost textures come back from the same place in the packed file.
    qvf_unload_resources();
    EXPECT_EQ(picture, nullptr);
    qvf_reload_resources();
    expect_picture(static_cast<ALLEGRO_BITMAP *>(picture));
    EXPECT_TRUE(qvf_destroy_resource(picture));

    // The wrong offset finds no picture there.
    void *wrong = nullptr;
    EXPECT_EQ(qvf_load_resource(&wrong, PELLO_RESOURCE_TYPE_PCX, path.c_str(), 0, 0, 17), nullptr);
}

TEST_P(PackedResource, PasswordProtectedPackedFile)
{
    packfile_password("avatar");
    const std::string path = dir + "/locked.dat";
    PACKFILE *f = pack_fopen(path.c_str(), GetParam());
    ASSERT_NE(f, nullptr);
    const std::string content = "0123456789" + indexed_pcx();
    pack_fwrite(content.data(), static_cast<long>(content.size()), f);
    ASSERT_EQ(pack_fclose(f), 0);

    void *picture = nullptr;
    ASSERT_NE(qvf_load_resource(&picture, PELLO_RESOURCE_TYPE_PCX, path.c_str(), 0, 0, 10), nullptr);
    expect_picture(static_cast<ALLEGRO_BITMAP *>(picture));
    EXPECT_TRUE(qvf_destroy_resource(picture));

    packfile_password("");
    void *locked = nullptr;
    EXPECT_EQ(qvf_load_resource(&locked, PELLO_RESOURCE_TYPE_PCX, path.c_str(), 0, 0, 10), nullptr);
}

} // namespace
