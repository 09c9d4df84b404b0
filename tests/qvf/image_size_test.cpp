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

// Fixture giving each test its own temporary directory; the tests reuse file names inside it, so
// each write replaces the previous case's file.
class ImageSize : public testing::Test {
protected:
    void SetUp() override
    {
        dir = test_make_temp_dir("image-size");
        // A failed ASSERT in SetUp ends the test before any file is written to a path built from
        // an empty directory.
        ASSERT_FALSE(dir.empty());
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }

    // The size qvf_read_image_size_f reads from a file; -1 by -1 when it
    // refuses. The file position must come back to where it was.
    Size size_of(const std::string &file, const char *extension)
    {
        ALLEGRO_FILE *f = al_fopen(file.c_str(), "rb");
        // An unopenable file is reported as a failure here and also returned as a refusal, so the
        // caller's comparison fails too.
        EXPECT_NE(f, nullptr) << file;
        if (!f)
            return {-1, -1};
        int64_t w = -1, h = -1;
        // Both outputs are reset on refusal, so a refused file compares equal to Size(-1, -1)
        // whatever the outputs hold.
        if (!qvf_read_image_size_f(f, extension, &w, &h))
            w = h = -1;
        // The file was opened at offset 0, so a reader that seeks or reads without restoring its
        // position shows up here.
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
        // A non-square size makes a swapped width and height visible.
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
    // In a PNG the IHDR width is bytes 16 to 19: 8 signature bytes, a 4-byte chunk length and the
    // 4-byte type "IHDR" come before it.
    zero_width[16] = zero_width[17] = zero_width[18] = zero_width[19] = 0;
    // A 20-byte prefix holds the width (bytes 16 to 19) but cuts off the height that starts at
    // byte 20.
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
    // Every case goes to the same file name, so no earlier case's bytes remain.
    for (const Case &c : cases) {
        ASSERT_TRUE(test_write_file(path("bad.img"), c.bytes));
        EXPECT_EQ(size_of(path("bad.img"), c.extension), Size(-1, -1)) << c.what;
    }
}

// A PNG chunk: its length, type, body and a checksum (any: the size check
// does not read it).
std::string png_chunk(const char *type, const std::string &body, uint32_t claimed)
{
    // The length is written big-endian, most significant byte first: a claim of 14 becomes the
    // bytes 0, 0, 0, 14.
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(claimed >> shift & 0xFF);
    return out + type + body + "CRC!";
}

std::string png_chunk(const char *type, const std::string &body)
{
    // Builds an honest chunk whose claimed length is exactly the body's size.
    return png_chunk(type, body, static_cast<uint32_t>(body.size()));
}

// A decoder allocates what a chunk claims before reading it: a PNG whose
// chunks claim more bytes than the file holds is refused, wherever the
// chunk is; one whose chunks all fit is read whatever they are.
TEST_F(ImageSize, PngChunksClaimingMoreThanTheFileHoldsAreRefused)
{
    ASSERT_TRUE(test_write_blank_image(path("good.png"), 5, 5));
    const std::string png = test_read_file(path("good.png"));
    // 33 is 8 signature bytes plus the IHDR chunk (4 length + 4 type + 13 body + 4 checksum); IEND
    // has an empty body, so it is the last 12 bytes.
    const size_t after_header = 33, end = png.size() - 12;
    ASSERT_EQ(png.substr(end + 4, 4), "IEND");
    // The explicit length of 13 keeps the NUL between "Comment" and "hello"; a plain C string
    // would stop at the NUL.
    const std::string text = png_chunk("tEXt", std::string("Comment\0hello", 13));
    struct Case {
        const char *what;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"as saved", png, false},
        {"with text chunks", png.substr(0, after_header) + text + png.substr(after_header, end - after_header) +
                                 text + png.substr(end),
         false},
        {"without IEND, ending between chunks", png.substr(0, end), false},
        {"data after IEND", png + "trailing bytes", false},
        {"a text chunk claiming 2 GB after the header",
         png.substr(0, after_header) + png_chunk("tEXt", "Comment\0x", 0x7FFFFFF0u), true},
        {"a text chunk claiming 4 GB",
         png.substr(0, after_header) + png_chunk("tEXt", "x", 0xFFFFFFF0u) + png.substr(after_header), true},
        {"a text chunk claiming one byte more than is left",
         png.substr(0, end) + png_chunk("tEXt", "x", 2 + 12), true},
        {"a text chunk claiming 1 GB before IEND", png.substr(0, end) + png_chunk("tEXt", "x", 1u << 30) +
                                                       png.substr(end),
         true},
        {"IEND's checksum cut short", png.substr(0, png.size() - 1), true},
        {"IHDR's checksum cut short", png.substr(0, after_header - 2), true},
        {"a chunk head cut short", png.substr(0, end) + std::string("\0\0", 2), true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(test_write_file(path("case.png"), c.bytes));
        // Every case is checked three ways in turn: the raw size read, the check with limits, and
        // the checked loader.
        EXPECT_EQ(size_of(path("case.png"), ".png"), c.refused ? Size(-1, -1) : Size(5, 5)) << c.what;
        int64_t w = 0, h = 0;
        // 5 by 5 is 25 pixels, inside 10, 10 and 100, so a refused case can only be reported as
        // damaged, never as too large.
        EXPECT_EQ(qvf_check_image_file(path("case.png").c_str(), 10, 10, 100, &w, &h),
                  c.refused ? QVF_IMAGE_DAMAGED : QVF_IMAGE_FITS)
            << c.what;
        ALLEGRO_BITMAP *b = qvf_load_bitmap_checked(path("case.png").c_str());
        // Only refusals are required to give no bitmap; for the accepted cases this loop does not
        // assert whether decoding succeeds.
        if (c.refused) {
            EXPECT_EQ(b, nullptr) << c.what;
        }
        if (b)
            al_destroy_bitmap(b);
    }
}

TEST_F(ImageSize, CheckSaysWhyAnImageIsRefused)
{
    // 300 by 20 is exactly 6000 pixels, so the checks below can sit each limit on or one below the
    // image's value.
    ASSERT_TRUE(test_write_blank_image(path("wide.png"), 300, 20));
    ASSERT_TRUE(test_write_file(path("empty.png"), ""));
    ASSERT_TRUE(test_write_file(path("words.png"), "just some words"));
    int64_t w = -1, h = -1;
    EXPECT_EQ(qvf_check_image_file(path("wide.png").c_str(), 300, 20, 6000, &w, &h), QVF_IMAGE_FITS);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 20);
    // Lowering any one limit by one (299 wide, 19 high, 5999 pixels) turns a fit into too large;
    // the output pointers may be null.
    EXPECT_EQ(qvf_check_image_file(path("wide.png").c_str(), 299, 20, 6000, nullptr, nullptr), QVF_IMAGE_TOO_LARGE);
    EXPECT_EQ(qvf_check_image_file(path("wide.png").c_str(), 300, 19, 6000, nullptr, nullptr), QVF_IMAGE_TOO_LARGE);
    EXPECT_EQ(qvf_check_image_file(path("wide.png").c_str(), 300, 20, 5999, nullptr, nullptr), QVF_IMAGE_TOO_LARGE);
    // An empty file, text and a missing file each get a distinct code rather than one general
    // failure.
    EXPECT_EQ(qvf_check_image_file(path("empty.png").c_str(), 10, 10, 100, nullptr, nullptr), QVF_IMAGE_EMPTY);
    EXPECT_EQ(qvf_check_image_file(path("words.png").c_str(), 10, 10, 100, nullptr, nullptr), QVF_IMAGE_UNKNOWN);
    EXPECT_EQ(qvf_check_image_file(path("missing.png").c_str(), 10, 10, 100, nullptr, nullptr),
              QVF_IMAGE_NOT_OPENED);

    int check = -1;
    ALLEGRO_BITMAP *b = qvf_load_bitmap_within(path("wide.png").c_str(), 300, 20, 6000, &check);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(check, QVF_IMAGE_FITS);
    al_destroy_bitmap(b);
    // Width 300 exceeds the 100 limit even though 6000 pixels is under 10000, so the side limit
    // alone refuses it.
    EXPECT_EQ(qvf_load_bitmap_within(path("wide.png").c_str(), 100, 100, 10000, &check), nullptr);
    EXPECT_EQ(check, QVF_IMAGE_TOO_LARGE);
    // A header that passes with picture data that does not decode.
    std::string broken = test_read_file(path("wide.png"));
    // The offset points just past the "IDAT" type, at the start of that chunk's body; the header
    // stays intact, so the size check still passes.
    const size_t data = broken.find("IDAT") + 4;
    // The bound on broken.size() stops the overwrite at the end of the string if IDAT is near the
    // end.
    for (size_t i = data; i < data + 8 && i < broken.size(); i++)
        broken[i] = '\x55';
    ASSERT_TRUE(test_write_file(path("broken.png"), broken));
    EXPECT_EQ(qvf_load_bitmap_within(path("broken.png").c_str(), 300, 20, 6000, &check), nullptr);
    EXPECT_EQ(check, QVF_IMAGE_NOT_DECODED);
    // An empty file stops at the check and reports EMPTY rather than NOT_DECODED.
    EXPECT_EQ(qvf_load_bitmap_within(path("empty.png").c_str(), 300, 20, 6000, &check), nullptr);
    EXPECT_EQ(check, QVF_IMAGE_EMPTY);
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
    // Every case overwrites blank.png, so each check reads only that case's image.
    for (const Case &c : cases) {
        const std::string file = path("blank.png");
        ASSERT_TRUE(test_write_blank_image(file, c.width, c.height));
        // The fits check and the checked loader must agree: each case's expected result applies to
        // both.
        EXPECT_EQ(qvf_image_file_fits(file.c_str(), QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_PIXELS),
                  c.loads)
            << c.width << " x " << c.height;
        ALLEGRO_BITMAP *b = qvf_load_bitmap_checked(file.c_str());
        EXPECT_EQ(b != nullptr, c.loads) << c.width << " x " << c.height;
        if (b) {
            // A loaded bitmap has the size the header stated.
            EXPECT_EQ(al_get_bitmap_width(b), c.width);
            EXPECT_EQ(al_get_bitmap_height(b), c.height);
            al_destroy_bitmap(b);
        }
    }
    // A missing file and a null path both give no bitmap rather than an error.
    EXPECT_EQ(qvf_load_bitmap_checked(path("missing.png").c_str()), nullptr);
    EXPECT_FALSE(qvf_image_file_fits(path("missing.png").c_str(), 10, 10, 100));
    EXPECT_EQ(qvf_load_bitmap_checked(nullptr), nullptr);
}

TEST_F(ImageSize, CheckedLoaderDecodesWhatItChecked)
{
    // A BMP under a PNG name is read, and decoded, as the BMP it is.
    ALLEGRO_BITMAP *picture = al_create_bitmap(3, 2);
    ASSERT_NE(picture, nullptr);
    // The whole bitmap is cleared to one colour, so any pixel can be checked afterwards.
    al_set_target_bitmap(picture);
    al_clear_to_color(al_map_rgb(10, 20, 30));
    ASSERT_TRUE(al_save_bitmap(path("picture.bmp").c_str(), picture));
    al_destroy_bitmap(picture);
    // After the rename the extension says PNG while the content is still BMP.
    ASSERT_EQ(std::rename(path("picture.bmp").c_str(), path("picture.png").c_str()), 0);
    ALLEGRO_BITMAP *b = qvf_load_bitmap_checked(path("picture.png").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(al_get_bitmap_width(b), 3);
    // The bottom-right pixel of the 3 by 2 image still has the cleared colour, so the content was
    // decoded as a BMP.
    EXPECT_EQ(test_pixel(b, 2, 1), (TestRGBA{10, 20, 30, 255}));
    al_destroy_bitmap(b);
}

} // namespace
