// Image sizes read from file headers before decoding, and the loader that
// refuses images past the framework's record limits.
#include "qvf/image_size.h"
#include "qvf/record.h"

#include "support/test_support.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

typedef std::pair<int64_t, int64_t> Size;

class ImageSize : public testing::Test {
protected:
    void SetUp() override
    {
        dir = test_make_temp_dir("image-size");
        ASSERT_FALSE(dir.empty());
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }

    // The size qvf_read_image_size_f reads from a file; -1 by -1 when it
    // refuses. The file position must come back to where it was.
    Size size_of(const std::string &file, const char *extension)
    {
        ALLEGRO_FILE *f = al_fopen(file.c_str(), "rb");
        EXPECT_NE(f, nullptr) << file;
        if (!f)
            return {-1, -1};
        int64_t w = -1, h = -1;
        if (!qvf_read_image_size_f(f, extension, &w, &h))
            w = h = -1;
        EXPECT_EQ(al_ftell(f), 0) << file;
        al_fclose(f);
        return {w, h};
    }
    std::string dir;
};

TEST_F(ImageSize, ReadsTheSizeEachFormatStates)
{
    for (const char *extension : {".png", ".pcx", ".bmp", ".tga", ".jpg"}) {
        const std::string file = path(std::string("image") + extension);
        ASSERT_TRUE(test_write_blank_image(file, 13, 7)) << extension;
        EXPECT_EQ(size_of(file, extension), Size(13, 7)) << extension;
        // The content decides, as it does for Allegro's loaders.
        EXPECT_EQ(size_of(file, ".png"), Size(13, 7)) << extension;
    }
}

TEST_F(ImageSize, UnreadableHeadersAreRefused)
{
    ASSERT_TRUE(test_write_blank_image(path("good.png"), 5, 5));
    const std::string png = test_read_file(path("good.png"));
    std::string zero_width = png;
    zero_width[16] = zero_width[17] = zero_width[18] = zero_width[19] = 0;
    struct Case {
        const char *what;
        std::string bytes;
        const char *extension;
    } cases[] = {
        {"cut inside the header", png.substr(0, 20), ".png"},
        {"zero width", zero_width, ".png"},
        {"text named as an image", "just some words, no picture", ".png"},
        {"empty", "", ".bmp"},
        {"unknown format", std::string(64, '\x01'), ".xyz"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(test_write_file(path("bad.img"), c.bytes));
        EXPECT_EQ(size_of(path("bad.img"), c.extension), Size(-1, -1)) << c.what;
    }
}

TEST_F(ImageSize, CheckedLoaderRefusesImagesPastTheRecordLimits)
{
    // Small files all: the pixels are blank, the headers state the sizes.
    struct Case {
        int width, height;
        bool loads;
    } cases[] = {
        {QVF_RECORD_MAX_SIDE, 1, true},
        {QVF_RECORD_MAX_SIDE + 1, 1, false},
        {1, QVF_RECORD_MAX_SIDE + 1, false},
        {4096, 4096, true},
        {4097, 4097, false},
    };
    for (const Case &c : cases) {
        const std::string file = path("blank.png");
        ASSERT_TRUE(test_write_blank_image(file, c.width, c.height));
        EXPECT_EQ(qvf_image_file_fits(file.c_str(), QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_PIXELS),
                  c.loads)
            << c.width << " x " << c.height;
        ALLEGRO_BITMAP *b = qvf_load_bitmap_checked(file.c_str());
        EXPECT_EQ(b != nullptr, c.loads) << c.width << " x " << c.height;
        if (b) {
            EXPECT_EQ(al_get_bitmap_width(b), c.width);
            EXPECT_EQ(al_get_bitmap_height(b), c.height);
            al_destroy_bitmap(b);
        }
    }
    EXPECT_EQ(qvf_load_bitmap_checked(path("missing.png").c_str()), nullptr);
    EXPECT_FALSE(qvf_image_file_fits(path("missing.png").c_str(), 10, 10, 100));
    EXPECT_EQ(qvf_load_bitmap_checked(nullptr), nullptr);
}

TEST_F(ImageSize, CheckedLoaderDecodesWhatItChecked)
{
    // A BMP under a PNG name is read, and decoded, as the BMP it is.
    ALLEGRO_BITMAP *picture = al_create_bitmap(3, 2);
    ASSERT_NE(picture, nullptr);
    al_set_target_bitmap(picture);
    al_clear_to_color(al_map_rgb(10, 20, 30));
    ASSERT_TRUE(al_save_bitmap(path("picture.bmp").c_str(), picture));
    al_destroy_bitmap(picture);
    ASSERT_EQ(std::rename(path("picture.bmp").c_str(), path("picture.png").c_str()), 0);
    ALLEGRO_BITMAP *b = qvf_load_bitmap_checked(path("picture.png").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(al_get_bitmap_width(b), 3);
    EXPECT_EQ(test_pixel(b, 2, 1), (TestRGBA{10, 20, 30, 255}));
    al_destroy_bitmap(b);
}

} // namespace
