// The Allegro file adapter over packed file streams.
#include <gtest/gtest.h>

#include <allegro5/allegro_image.h>
#include <random>
#include <string>
#include <vector>

#include "core/packfile.h"
#include "core/packfile_adapter.h"
#include "core/pcx.h"
#include "support/test_support.h"
#include "tests/core/pcx_writer.h"

namespace {

// Seed 5 gives the same string for the same size on every run. Each step appends one random byte
// or "avatar ", so the data mixes repeats with irregular bytes. The result is cut to exactly size.
std::string sample(size_t size)
{
    std::mt19937 rng(5);
    std::string s;
    while (s.size() < size)
        s += (rng() % 2) ? std::string(1, static_cast<char>(rng())) : std::string("avatar ");
    s.resize(size);
    return s;
}

class PackfileAdapter : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // Resets the packfile password so each case writes and reads its files without one.
        packfile_password(nullptr);
        dir = test_make_temp_dir("adapter");
        ASSERT_FALSE(dir.empty());
    }

    // Writes data as a packed file with the given writing mode.
    std::string pack(const std::string &data, const char *mode)
    {
        // Every call overwrites the same file in dir and returns its path.
        std::string file = dir + "/packed.dat";
        PACKFILE *f = pack_fopen(file.c_str(), mode);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed open still returns the path, and the test then fails at its own open.
        EXPECT_NE(f, nullptr);
        if (f) {
            pack_fwrite(data.data(), static_cast<long>(data.size()), f);
            EXPECT_EQ(pack_fclose(f), 0);
        }
        return file;
    }

    std::string dir;
};

// Each TEST_P runs twice: once with "w!" and once with "wp". The generator names the runs by the
// mode's second character.
INSTANTIATE_TEST_SUITE_P(StoredAndCompressed, PackfileAdapter, testing::Values("w!", "wp"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[1] == 'p' ? "Compressed" : "Stored");
                         });

bool compressed(const char *mode)
{
    // The second mode character 'p' marks a compressed writing mode.
    return mode[1] == 'p';
}

TEST_P(PackfileAdapter, OpensAtAnOffsetAndReads)
{
    const std::string data = sample(20000);
    ALLEGRO_FILE *f = pello_fopen_packfile(pack(data, GetParam()).c_str(), "rp");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(al_ftell(f), 0);
    // A stored stream knows its data size; a compressed one cannot tell.
    EXPECT_EQ(al_fsize(f), compressed(GetParam()) ? -1 : static_cast<int64_t>(data.size()));
    ASSERT_TRUE(al_fseek(f, 10, ALLEGRO_SEEK_SET));
    EXPECT_EQ(al_ftell(f), 10);
    EXPECT_EQ(al_fgetc(f), static_cast<unsigned char>(data[10]));
    EXPECT_EQ(al_ftell(f), 11);

    std::string block(6000, '\0');
    ASSERT_EQ(al_fread(f, &block[0], block.size()), block.size());
    EXPECT_EQ(block, data.substr(11, 6000));
    // 11 + 6000 bytes read leaves the position at 6011.
    EXPECT_EQ(al_ftell(f), 6011);

    ASSERT_TRUE(al_fseek(f, 9, ALLEGRO_SEEK_CUR));
    // 6011 + 9 = 6020.
    EXPECT_EQ(al_ftell(f), 6020);
    EXPECT_EQ(al_fgetc(f), static_cast<unsigned char>(data[6020]));
    // Back over bytes just read, from either origin.
    ASSERT_TRUE(al_fseek(f, -5, ALLEGRO_SEEK_CUR));
    // The fgetc moved the position to 6021, so -5 lands on 6016.
    EXPECT_EQ(al_ftell(f), 6016);
    EXPECT_EQ(al_fgetc(f), static_cast<unsigned char>(data[6016]));
    // 6000 is 21 bytes behind the position, still inside the bytes the handle keeps.
    ASSERT_TRUE(al_fseek(f, 6000, ALLEGRO_SEEK_SET));
    EXPECT_EQ(al_fgetc(f), static_cast<unsigned char>(data[6000]));
    ASSERT_TRUE(al_fseek(f, 6021, ALLEGRO_SEEK_SET));

    EXPECT_FALSE(al_feof(f));
    std::string rest(30000, '\0');
    // Asks for 30000 bytes and gets the 20000 - 6021 = 13979 that remain. The short read sets eof
    // but not error.
    EXPECT_EQ(al_fread(f, &rest[0], rest.size()), data.size() - 6021);
    EXPECT_EQ(rest.substr(0, data.size() - 6021), data.substr(6021));
    EXPECT_TRUE(al_feof(f));
    EXPECT_FALSE(al_ferror(f));
    EXPECT_EQ(al_fgetc(f), EOF);
    EXPECT_TRUE(al_fclose(f));
}

TEST_P(PackfileAdapter, SeeksThatCannotBeMadeReportFailure)
{
    const std::string data = sample(100000);
    ALLEGRO_FILE *f = pello_fopen_packfile(pack(data, GetParam()).c_str(), "rp");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(al_fseek(f, 90000, ALLEGRO_SEEK_SET));
    // Further back than the bytes the handle keeps.
    EXPECT_FALSE(al_fseek(f, 10, ALLEGRO_SEEK_SET));
    // One byte beyond PELLO_PACKFILE_HISTORY is refused, while exactly PELLO_PACKFILE_HISTORY back
    // succeeds below; together they pin the size of the kept history.
    EXPECT_FALSE(al_fseek(f, -(PELLO_PACKFILE_HISTORY + 1), ALLEGRO_SEEK_CUR));
    EXPECT_EQ(al_ftell(f), 90000) << "a refused seek leaves the position";
    ASSERT_TRUE(al_fseek(f, -PELLO_PACKFILE_HISTORY, ALLEGRO_SEEK_CUR));
    EXPECT_EQ(al_fgetc(f), static_cast<unsigned char>(data[90000 - PELLO_PACKFILE_HISTORY]));
    // From the end: only where the size is known, and never past it.
    if (compressed(GetParam())) {
        EXPECT_FALSE(al_fseek(f, -10, ALLEGRO_SEEK_END));
    } else {
        ASSERT_TRUE(al_fseek(f, -10, ALLEGRO_SEEK_END));
        EXPECT_EQ(al_ftell(f), static_cast<int64_t>(data.size()) - 10);
        EXPECT_EQ(al_fgetc(f), static_cast<unsigned char>(data[data.size() - 10]));
    }
    // A forward seek past the end is refused but, as the next check expects, leaves the handle at
    // the end of the data. This differs from the backward refusal above, which left the position
    // unchanged.
    EXPECT_FALSE(al_fseek(f, static_cast<int64_t>(data.size()) + 1, ALLEGRO_SEEK_SET)) << "past the end";
    EXPECT_EQ(al_ftell(f), static_cast<int64_t>(data.size()));
    al_fclose(f);
}

TEST_P(PackfileAdapter, PcxReaderLeavesTheStreamRightAfterEachImage)
{
    // Two images back to back between other data: the decoder reads ahead in
    // blocks and must give back what it did not use.
    std::vector<uint8_t> indices(40 * 30);
    // i * 7 % 251 varies the indices so the pixels differ from one another.
    for (size_t i = 0; i < indices.size(); i++)
        indices[i] = static_cast<uint8_t>(i * 7 % 251);
    const std::string first = pcx_header(pcx_fields(40, 30, 1, 40)) + pcx_encode(indices) +
                              pcx_palette(std::vector<uint8_t>(768, 9));
    std::string second = pcx_header(pcx_fields(5, 5, 3, 6));
    for (int line = 0; line < 5; line++)
        second += pcx_encode(std::vector<uint8_t>(3 * 6, 200)); // runs never cross a line
    const std::string head(777, 'h');
    // The packed content is 777 'h' bytes, the first image, the second image, then "trailer".
    const std::string path = pack(head + first + second + "trailer", GetParam());

    ALLEGRO_FILE *f = pello_fopen_packfile(path.c_str(), "rp");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(al_fseek(f, static_cast<int64_t>(head.size()), ALLEGRO_SEEK_SET));
    ALLEGRO_BITMAP *a = load_pcx_f(f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(al_get_bitmap_width(a), 40);
    // The position must land exactly on the first byte of the second image.
    EXPECT_EQ(al_ftell(f), static_cast<int64_t>(head.size() + first.size()));
    ALLEGRO_BITMAP *b = load_pcx_f(f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(test_pixel(b, 4, 4), (TestRGBA{200, 200, 200, 255}));
    char tail[16] = {};
    // tail is zeroed and larger than the 7 bytes left, so the short read ends as a terminated
    // string.
    EXPECT_EQ(al_fread(f, tail, sizeof tail), 7u);
    EXPECT_STREQ(tail, "trailer");
    al_destroy_bitmap(a);
    al_destroy_bitmap(b);
    al_fclose(f);
}

TEST(PackfileAdapterSize, StoredSizeLetsThePcxReaderRefuseImpossibleImages)
{
    // A header claiming 4000 x 4000 pixels followed by a few bytes: with the
    // data size known the decoder refuses it at once, leaving the stream just
    // after the header, instead of making the bitmap and reading to the end.
    packfile_password(nullptr);
    std::string dir = test_make_temp_dir("adapter-size");
    // 5000 bytes is far less than the 16,000,000 pixels the header claims.
    const std::string image = pcx_header(pcx_fields(4000, 4000, 1, 4000)) + std::string(5000, '\x01');
    const std::string path = dir + "/claim.dat";
    // "w!" stores uncompressed, so al_fsize can report the real size.
    PACKFILE *w = pack_fopen(path.c_str(), "w!");
    ASSERT_NE(w, nullptr);
    pack_fwrite(image.data(), static_cast<long>(image.size()), w);
    ASSERT_EQ(pack_fclose(w), 0);

    ALLEGRO_FILE *f = pello_fopen_packfile(path.c_str(), "rp");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(al_fsize(f), static_cast<int64_t>(image.size()));
    EXPECT_EQ(load_pcx_f(f), nullptr);
    // 128 is the length of a PCX header, so the decoder stopped right after it.
    EXPECT_EQ(al_ftell(f), 128);
    al_fclose(f);
}

TEST(PackfileAdapterClose, ReportsDataThatCouldNotBeWritten)
{
    // Every write to /dev/full fails; the packfile holds the bytes until it
    // is closed, so only the close can tell.
    ALLEGRO_FILE *f = pello_fopen_packfile("/dev/full", "w");
    ASSERT_NE(f, nullptr);
    // The write counts all 10 bytes as accepted; only the close reports the failure.
    EXPECT_EQ(al_fwrite(f, "lost bytes", 10), 10u);
    EXPECT_FALSE(al_fclose(f));
}

TEST_P(PackfileAdapter, PushedBackBytesAreReadAgain)
{
    const std::string data = "pushback";
    ALLEGRO_FILE *f = pello_fopen_packfile(pack(data, GetParam()).c_str(), "rp");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(al_fgetc(f), 'p');
    // A pushed-back byte different from the one read is returned next, then reading continues with
    // 'u'.
    EXPECT_EQ(al_fungetc(f, 'P'), 'P');
    EXPECT_EQ(al_fgetc(f), 'P');
    EXPECT_EQ(al_fgetc(f), 'u');
    // A read handle has an empty error message, and flushing it succeeds.
    EXPECT_STREQ(al_ferrmsg(f), "");
    al_fclearerr(f);
    EXPECT_TRUE(al_fflush(f));
    al_fclose(f);
}

TEST_P(PackfileAdapter, WritesThroughTheHandle)
{
    const std::string file = dir + "/written.dat";
    const std::string data = sample(9000);
    ALLEGRO_FILE *w = pello_fopen_packfile(file.c_str(), GetParam());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(al_fwrite(w, data.data(), data.size()), data.size());
    EXPECT_EQ(al_ftell(w), static_cast<int64_t>(data.size()));
    // A write handle cannot seek and has no known size.
    EXPECT_FALSE(al_fseek(w, 1, ALLEGRO_SEEK_CUR));
    EXPECT_EQ(al_fsize(w), -1);
    EXPECT_TRUE(al_fclose(w));

    PACKFILE *r = pack_fopen(file.c_str(), "rp");
    ASSERT_NE(r, nullptr);
    // Asks for one byte more than was written, to check that nothing extra was stored.
    std::string back(data.size() + 1, '\0');
    EXPECT_EQ(pack_fread(&back[0], static_cast<long>(back.size()), r), static_cast<long>(data.size()));
    back.resize(data.size());
    EXPECT_EQ(back, data);
    pack_fclose(r);
}

TEST_P(PackfileAdapter, ImageLoaderReadsAnImageAtAnOffset)
{
    // An image stored 37 bytes into a packed file, read by Allegro's own
    // loader through the adapter.
    ASSERT_TRUE(al_init_image_addon());
    ALLEGRO_BITMAP *picture = al_create_bitmap(5, 3);
    ASSERT_NE(picture, nullptr);
    al_set_target_bitmap(picture);
    al_clear_to_color(al_map_rgb(10, 20, 30));
    al_put_pixel(4, 2, al_map_rgb(200, 100, 50));
    const std::string image_file = dir + "/picture.pcx";
    // Allegro's own saver writes the PCX, which is then read back as raw bytes.
    ASSERT_TRUE(al_save_bitmap(image_file.c_str(), picture));
    al_destroy_bitmap(picture);

    const std::string image = test_read_file(image_file);
    ASSERT_FALSE(image.empty());
    // 37 'J' bytes come before the image and "trailer" after it.
    ALLEGRO_FILE *f = pello_fopen_packfile(pack(std::string(37, 'J') + image + "trailer", GetParam()).c_str(), "rp");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(al_fseek(f, 37, ALLEGRO_SEEK_SET));
    ALLEGRO_BITMAP *loaded = al_load_bitmap_f(f, ".pcx");
    // Closed before the checks; the loaded bitmap is tested on its own after the handle is gone.
    al_fclose(f);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(al_get_bitmap_width(loaded), 5);
    EXPECT_EQ(al_get_bitmap_height(loaded), 3);
    EXPECT_EQ(test_pixel(loaded, 0, 0), (TestRGBA{10, 20, 30, 255}));
    EXPECT_EQ(test_pixel(loaded, 4, 2), (TestRGBA{200, 100, 50, 255}));
    al_destroy_bitmap(loaded);
}

TEST(PackfileAdapterOpen, FailsForMissingAndForeignFiles)
{
    packfile_password(nullptr);
    std::string dir = test_make_temp_dir("adapter-open");
    EXPECT_EQ(pello_fopen_packfile((dir + "/missing.dat").c_str(), "rp"), nullptr);
    test_write_file(dir + "/foreign.dat", "GIF89a...");
    // "rp" refuses a file that was not packed, while "r" opens the same file and reads its bytes
    // as they stand.
    EXPECT_EQ(pello_fopen_packfile((dir + "/foreign.dat").c_str(), "rp"), nullptr);
    ALLEGRO_FILE *plain = pello_fopen_packfile((dir + "/foreign.dat").c_str(), "r");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(al_fgetc(plain), 'G');
    al_fclose(plain);
}

} // namespace
