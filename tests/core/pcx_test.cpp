/*
 * Drives load_pcx_f and load_pcx with PCX files built in memory by the pcx_writer helpers,
 * checking decoded pixels one by one. decode wraps the bytes in a memory file and owns the result
 * through Bitmap, which frees it with al_destroy_bitmap. The tests cover 8-bit indexed images with
 * their trailing palette, 24-bit images with three colour planes and run-length edge cases. They
 * also cover headers the decoder must refuse, truncated data, where the file is left after a
 * decode, and whether every bitmap pixel format gives the same colours.
 */
#include "core/pcx.h"

#include "support/test_support.h"
#include "tests/core/pcx_writer.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct BitmapDeleter {
    void operator()(ALLEGRO_BITMAP *b) const { al_destroy_bitmap(b); }
};
typedef std::unique_ptr<ALLEGRO_BITMAP, BitmapDeleter> Bitmap;

// bytes is taken by value so the memory file's buffer lives until the file is closed. EXPECT_NE is
// non-fatal, so a null file still reaches load_pcx_f, which returns null for it.
Bitmap decode(std::string bytes)
{
    ALLEGRO_FILE *file = pcx_memfile(bytes);
    EXPECT_NE(file, nullptr);
    Bitmap bitmap(load_pcx_f(file));
    al_fclose(file);
    return bitmap;
}

// Palette whose entry i is (i, 255 - i, i / 2).
std::vector<uint8_t> ramp_palette()
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; i++) {
        rgb.push_back(static_cast<uint8_t>(i));
        rgb.push_back(static_cast<uint8_t>(255 - i));
        rgb.push_back(static_cast<uint8_t>(i / 2));
    }
    return rgb;
}

// The colour the decoder should give index i under ramp_palette, fully opaque.
TestRGBA ramp_color(int i)
{
    return TestRGBA{static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                    static_cast<unsigned char>(i / 2), 255};
}

// An 8-bit image 5 wide (6 bytes per line, the sixth a padding byte 77)
// and 2 high: line y holds indices 10 * y + x, with index 0 at (0, 0).
std::string odd_width_indexed(int version = 5)
{
    PcxHeaderFields h = pcx_fields(5, 2, 1, 6);
    h.version = version;
    std::string out = pcx_header(h);
    for (int y = 0; y < 2; y++) {
        std::vector<uint8_t> line;
        for (int x = 0; x < 5; x++)
            line.push_back(static_cast<uint8_t>(10 * y + x));
        // The padding byte 77 is part of the line data but must not reach any pixel.
        line.push_back(77);
        out += pcx_encode(line);
    }
    // The 769-byte palette block, marker plus colours, follows the pixel data.
    return out + pcx_palette(ramp_palette());
}

TEST(PcxIndexed, OddWidthDropsPaddingAndIndexZeroIsTransparent)
{
    Bitmap b = decode(odd_width_indexed());
    ASSERT_TRUE(b);
    EXPECT_EQ(al_get_bitmap_width(b.get()), 5);
    EXPECT_EQ(al_get_bitmap_height(b.get()), 2);
    // Index 0 decodes as fully transparent black, not as ramp entry 0.
    EXPECT_EQ(test_pixel(b.get(), 0, 0), (TestRGBA{0, 0, 0, 0}));
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 5; x++) {
            if (x == 0 && y == 0)
                continue;
            EXPECT_EQ(test_pixel(b.get(), x, y), ramp_color(10 * y + x)) << x << "," << y;
        }
}

TEST(PcxIndexed, VersionByteIsIgnored)
{
    // Versions 0, 5 and 99 all decode the same.
    for (int version : {0, 5, 99}) {
        Bitmap b = decode(odd_width_indexed(version));
        ASSERT_TRUE(b) << "version " << version;
        EXPECT_EQ(test_pixel(b.get(), 4, 1), ramp_color(14));
    }
}

TEST(PcxIndexed, OriginOffsetGivesSizeFromBounds)
{
    PcxHeaderFields h;
    // Width is xmax - xmin + 1 and height is ymax - ymin + 1, so the negative origin affects only
    // the size: -3..0 gives 4 pixels.
    h.xmin = -3;
    h.xmax = 0;  // width 4
    h.ymin = 10;
    h.ymax = 10;  // height 1
    h.bytes_per_line = 4;
    std::string bytes = pcx_header(h) + pcx_encode({1, 2, 3, 4}) + pcx_palette(ramp_palette());
    Bitmap b = decode(bytes);
    ASSERT_TRUE(b);
    EXPECT_EQ(al_get_bitmap_width(b.get()), 4);
    EXPECT_EQ(al_get_bitmap_height(b.get()), 1);
    // Pixel x holds index x + 1, so the last pixel, x = 3, is index 4.
    EXPECT_EQ(test_pixel(b.get(), 3, 0), ramp_color(4));
}

TEST(PcxIndexed, MissingPaletteMarkerStillLoadsAsGrey)
{
    // Without the 0x0C marker and palette, index n decodes as grey (n, n, n); index 0 is still
    // transparent.
    std::string bytes = pcx_header(pcx_fields(2, 1, 1, 2)) + pcx_encode({0, 200});
    Bitmap b = decode(bytes);
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 0, 0), (TestRGBA{0, 0, 0, 0}));
    EXPECT_EQ(test_pixel(b.get(), 1, 0), (TestRGBA{200, 200, 200, 255}));
}

TEST(PcxIndexed, BytesBeforeThePaletteMarkerAreSkipped)
{
    // Width 1 in 2 bytes per line holds index 3 then padding 0. Two stray bytes follow before the
    // marker.
    std::string bytes = pcx_header(pcx_fields(1, 1, 1, 2)) + pcx_encode({3, 0}) + "\x01\x02" +
                        pcx_palette(ramp_palette());
    Bitmap b = decode(bytes);
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 0, 0), ramp_color(3));
}

TEST(PcxIndexed, ShortPaletteKeepsTheColoursThatArePresent)
{
    // The marker plus 9 colour bytes: entries 0, 1 and 2 only.
    std::string palette = pcx_palette(ramp_palette()).substr(0, 1 + 3 * 3);
    std::string bytes = pcx_header(pcx_fields(2, 1, 1, 2)) + pcx_encode({2, 100}) + palette;
    Bitmap b = decode(bytes);
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 0, 0), ramp_color(2));
    // Index 100 has no colour in the file, yet the pixel is still opaque.
    EXPECT_EQ(test_pixel(b.get(), 1, 0).a, 255);
}

TEST(PcxRuns, RunLengthZeroProducesNoPixel)
{
    // 0xC0 0x55 is an empty run; the line is then 7, 8.
    std::string data = std::string("\xC0\x55", 2) + "\x07\x08";
    // Width 2 with 2 bytes per line: the zero-length run must not use up a place in the line.
    Bitmap b = decode(pcx_header(pcx_fields(2, 1, 1, 2)) + data + pcx_palette(ramp_palette()));
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 0, 0), ramp_color(7));
    EXPECT_EQ(test_pixel(b.get(), 1, 0), ramp_color(8));
}

TEST(PcxRuns, RunCrossingTheLineEndIsCut)
{
    // A run of five 9s on a line of 3 bytes: the second line starts afresh
    // with its own bytes 4, 5, 6.
    std::string data = std::string("\xC5\x09", 2) + "\x04\x05\x06";
    Bitmap b = decode(pcx_header(pcx_fields(3, 2, 1, 3)) + data + pcx_palette(ramp_palette()));
    ASSERT_TRUE(b);
    for (int x = 0; x < 3; x++)
        EXPECT_EQ(test_pixel(b.get(), x, 0), ramp_color(9));
    EXPECT_EQ(test_pixel(b.get(), 0, 1), ramp_color(4));
    EXPECT_EQ(test_pixel(b.get(), 1, 1), ramp_color(5));
    EXPECT_EQ(test_pixel(b.get(), 2, 1), ramp_color(6));
}

TEST(PcxRuns, LiteralBytesAndLongRunsMix)
{
    // Index 1 comes first, then 128 bytes of 42 that the encoder stores as runs of 63, 63 and 2,
    // then 0xC7. Written as a literal, 0xC7 would be read as a run marker, so it needs a run of
    // one.
    std::vector<uint8_t> line(130, 42);
    line[0] = 1;
    line[129] = 0xC7;  // needs a run of one to be stored
    Bitmap b = decode(pcx_header(pcx_fields(130, 1, 1, 130)) + pcx_encode(line) +
                      pcx_palette(ramp_palette()));
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 0, 0), ramp_color(1));
    // Pixels 64 and 128 fall in the second and third runs: the first run covers pixels 1 to 63,
    // the second 64 to 126, the third 127 and 128.
    EXPECT_EQ(test_pixel(b.get(), 64, 0), ramp_color(42));
    EXPECT_EQ(test_pixel(b.get(), 128, 0), ramp_color(42));
    EXPECT_EQ(test_pixel(b.get(), 129, 0), ramp_color(0xC7));
}

// 24-bit, width 5 and 6 bytes per plane: a decoded line is R0..R4 pad,
// G0..G4 pad, B0..B4 pad.
TEST(PcxTrueColor, PlanesAreRedGreenBlueWithPaddingDropped)
{
    std::string out = pcx_header(pcx_fields(5, 2, 3, 6));
    for (int y = 0; y < 2; y++) {
        std::vector<uint8_t> line;
        for (int p = 0; p < 3; p++) {
            // Plane p adds 100 * p, so red is v, green 100 + v and blue 200 + v, with v = 10 * y +
            // x.
            for (int x = 0; x < 5; x++)
                line.push_back(static_cast<uint8_t>(100 * p + 10 * y + x));
            line.push_back(250);
        }
        out += pcx_encode(line);
    }
    Bitmap b = decode(out);
    ASSERT_TRUE(b);
    EXPECT_EQ(al_get_bitmap_width(b.get()), 5);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 5; x++) {
            unsigned char v = static_cast<unsigned char>(10 * y + x);
            EXPECT_EQ(test_pixel(b.get(), x, y),
                      (TestRGBA{v, static_cast<unsigned char>(100 + v),
                                static_cast<unsigned char>(200 + v), 255}))
                << x << "," << y;
        }
}

TEST(PcxTrueColor, RunsAreCutAtTheEndOfTheWholeLineNotAPlane)
{
    // One pixel, 1 byte per plane: a run of 3 fills red, green and blue.
    std::string data = std::string("\xC3\x40", 2) + "\x11\x22\x33";
    // A 3-plane image decodes without any palette block.
    Bitmap b = decode(pcx_header(pcx_fields(1, 2, 3, 1)) + data);
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 0, 0), (TestRGBA{0x40, 0x40, 0x40, 255}));
    EXPECT_EQ(test_pixel(b.get(), 0, 1), (TestRGBA{0x11, 0x22, 0x33, 255}));
}

// Allegro's own loader reads only files without line padding.
TEST(PcxTrueColor, MatchesAllegrosOwnLoader)
{
    std::string out = pcx_header(pcx_fields(37, 9, 3, 37));
    for (int y = 0; y < 9; y++) {
        std::vector<uint8_t> line;
        // From x = 20 on, the low four bits are cleared, so neighbouring bytes often repeat and
        // the data mixes runs with literals.
        for (int p = 0; p < 3; p++)
            for (int x = 0; x < 37; x++)
                line.push_back(static_cast<uint8_t>((x * 7 + y * 13 + p * 50) & (x < 20 ? 0xFF : 0xF0)));
        out += pcx_encode(line);
    }
    Bitmap ours = decode(out);
    ALLEGRO_FILE *file = pcx_memfile(out);
    // Allegro chooses its PCX loader from the ".pcx" extension given here.
    Bitmap theirs(al_load_bitmap_f(file, ".pcx"));
    al_fclose(file);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(theirs);
    // ASSERT stops at the first mismatching pixel, so one bad line does not flood the output.
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 37; x++)
            ASSERT_EQ(test_pixel(ours.get(), x, y), test_pixel(theirs.get(), x, y)) << x << "," << y;
}

// One header the decoder must refuse; fields not set here keep their PcxHeaderFields defaults.
struct BadHeaderCase {
    const char *what;
    int bits, planes, xmin, xmax, ymin, ymax, bytes_per_line;
};

class PcxBadHeader : public testing::TestWithParam<BadHeaderCase> {};

TEST_P(PcxBadHeader, FailsWithNull)
{
    const BadHeaderCase &c = GetParam();
    PcxHeaderFields h;
    h.bits = c.bits;
    h.planes = c.planes;
    h.xmin = c.xmin;
    h.xmax = c.xmax;
    h.ymin = c.ymin;
    h.ymax = c.ymax;
    h.bytes_per_line = c.bytes_per_line;
    // Plenty of data so that only the header decides.
    std::string data(4096, '\x01');
    EXPECT_FALSE(decode(pcx_header(h) + data + pcx_palette(ramp_palette()))) << c.what;
}

// The refused headers: 4 and 1 bits per pixel; 2 and 4 planes; zero or negative width or height;
// bytes per line below the width, zero or negative; and two oversized images, 65536 × 1 and 16384
// × 16384 in three planes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxBadHeader,
    testing::Values(BadHeaderCase{"4 bits per pixel", 4, 1, 0, 3, 0, 3, 4},
                    BadHeaderCase{"1 bit per pixel", 1, 1, 0, 3, 0, 3, 4},
                    BadHeaderCase{"two planes", 8, 2, 0, 3, 0, 3, 4},
                    BadHeaderCase{"four planes", 8, 4, 0, 3, 0, 3, 4},
                    BadHeaderCase{"zero width", 8, 1, 5, 4, 0, 3, 4},
                    BadHeaderCase{"negative width", 8, 1, 10, 0, 0, 3, 4},
                    BadHeaderCase{"negative height", 8, 1, 0, 3, 100, -100, 4},
                    BadHeaderCase{"bytes per line below width", 8, 1, 0, 9, 0, 3, 4},
                    BadHeaderCase{"zero bytes per line", 8, 3, 0, 0, 0, 0, 0},
                    BadHeaderCase{"negative bytes per line", 8, 1, 0, 3, 0, 3, -2},
                    BadHeaderCase{"absurd width", 8, 1, -32768, 32767, 0, 0, 32767},
                    BadHeaderCase{"absurd area", 8, 3, 0, 16383, 0, 16383, 16384}),
    [](const testing::TestParamInfo<BadHeaderCase> &info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the description becomes '_'.
        std::string name = info.param.what;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(PcxBadData, TruncatedAnywhereLoadsOrFailsCleanly)
{
    std::string whole = odd_width_indexed();
    // The palette block is the last 769 bytes, so image_end is where the pixel data stops.
    size_t image_end = whole.size() - 769;
    for (size_t n = 0; n < whole.size(); n++) {
        Bitmap b = decode(whole.substr(0, n));
        // Any cut inside the header or pixel data must fail. A cut inside the palette still loads,
        // because a short or missing palette is tolerated as the tests above show.
        if (n < image_end)
            EXPECT_FALSE(b) << "cut at " << n;
        else
            EXPECT_TRUE(b) << "cut at " << n;  // only the palette is short
    }
}

TEST(PcxBadData, TruncatedTrueColorFails)
{
    // A 4 × 4 image with 3 planes of 4 bytes: each line is 12 bytes, and its last four 9s encode
    // as a single run.
    std::string whole = pcx_header(pcx_fields(4, 4, 3, 4));
    for (int y = 0; y < 4; y++)
        whole += pcx_encode({1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9});
    EXPECT_TRUE(decode(whole));
    // With no palette to spare, every cut short of the full length loses pixel data and must fail.
    for (size_t n = 0; n < whole.size(); n++)
        EXPECT_FALSE(decode(whole.substr(0, n))) << "cut at " << n;
}

TEST(PcxBadData, HugeBytesPerLineIsOnlyPadding)
{
    // One pixel per line with 32767 bytes per line: all but the first byte of
    // each line are dropped.
    std::vector<uint8_t> line(32767, 0);
    line[0] = 5;
    std::string encoded = pcx_encode(line);
    Bitmap b = decode(pcx_header(pcx_fields(1, 2, 1, 32767)) + encoded + encoded +
                      pcx_palette(ramp_palette()));
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 0, 1), ramp_color(5));
}

TEST(PcxFile, LeavesTheFileJustAfterTheImage)
{
    // Each image is a 128-byte header plus 3 literal bytes with no palette, so the first one ends
    // at byte 131.
    std::string first = pcx_header(pcx_fields(1, 1, 3, 1)) + "\x01\x02\x03";
    std::string second = pcx_header(pcx_fields(1, 1, 3, 1)) + "\x04\x05\x06";
    std::string both = first + second;
    ALLEGRO_FILE *file = pcx_memfile(both);
    Bitmap a(load_pcx_f(file));
    // The decoder must stop exactly at the end of the first image so the second can be read
    // straight after it.
    EXPECT_EQ(al_ftell(file), static_cast<int64_t>(first.size()));
    Bitmap b(load_pcx_f(file));
    al_fclose(file);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(a.get(), 0, 0), (TestRGBA{1, 2, 3, 255}));
    EXPECT_EQ(test_pixel(b.get(), 0, 0), (TestRGBA{4, 5, 6, 255}));
}

TEST(PcxFile, LoadsByNameAndFailsForMissingFile)
{
    std::string dir = test_make_temp_dir("pcx");
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/odd.pcx";
    ASSERT_TRUE(test_write_file(path, odd_width_indexed()));
    Bitmap b(load_pcx(path.c_str()));
    ASSERT_TRUE(b);
    EXPECT_EQ(test_pixel(b.get(), 1, 0), ramp_color(1));
    EXPECT_FALSE(Bitmap(load_pcx((dir + "/missing.pcx").c_str())));
    // A null file yields null.
    EXPECT_EQ(load_pcx_f(nullptr), nullptr);
}

}  // namespace

namespace {

// The decoder writes in the bitmap's own layout where it can; every layout
// must give the same colours.
TEST(PcxFormats, EveryBitmapFormatGivesTheSameColours)
{
    std::string bytes = odd_width_indexed();
    std::string truecolor = pcx_header(pcx_fields(1, 1, 3, 1)) + "\x11\x22\x33";
    // RGBA_4444 keeps only four bits per channel. The other formats hold eight, so their colours
    // must match exactly.
    for (int format : {ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_PIXEL_FORMAT_ARGB_8888,
                       ALLEGRO_PIXEL_FORMAT_RGBA_8888, ALLEGRO_PIXEL_FORMAT_ABGR_8888,
                       ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_PIXEL_FORMAT_RGBA_4444}) {
        int before = al_get_new_bitmap_format();
        al_set_new_bitmap_format(format);
        Bitmap b = decode(bytes);
        Bitmap t = decode(truecolor);
        // The previous format is restored before any ASSERT below can return early.
        al_set_new_bitmap_format(before);
        ASSERT_TRUE(b) << format;
        ASSERT_TRUE(t) << format;
        // Pixel (3, 1) holds index 10 * 1 + 3.
        TestRGBA want = ramp_color(13);
        if (format == ALLEGRO_PIXEL_FORMAT_RGBA_4444) {
            // Four bits per channel: compare the top four.
            TestRGBA got = test_pixel(b.get(), 3, 1);
            EXPECT_EQ(got.r >> 4, want.r >> 4);
            EXPECT_EQ(got.g >> 4, want.g >> 4);
            // For this format only opaque alpha is checked; the transparent pixel and the
            // true-colour image are not compared.
            EXPECT_EQ(got.a, 255);
            continue;
        }
        EXPECT_EQ(test_pixel(b.get(), 3, 1), want) << format;
        EXPECT_EQ(test_pixel(b.get(), 0, 0), (TestRGBA{0, 0, 0, 0})) << format;
        EXPECT_EQ(test_pixel(t.get(), 0, 0), (TestRGBA{0x11, 0x22, 0x33, 255})) << format;
    }
}

}  // namespace
