// The framework's binary records: text floats, counted strings and counted
// PNG records, written byte for byte and read back, and hostile records that
// must fail cleanly.
#include "qvf/record.h"
#include "qvf_fixtures.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <climits>

// Each value must be written as a one-byte length and then its text with six decimals, and must
// read back as the same float. The chosen values are exact in binary, so EXPECT_FLOAT_EQ still
// holds after the trip through text.
TEST(TextFloat, WritesLengthByteAndFixedNotation)
{
    // Pairs a float with the exact text it must be written as.
    struct Case {
        float value;
        const char *text;
    };
    const Case cases[] = {{0.0f, "0.000000"}, {1.5f, "1.500000"}, {64.0f, "64.000000"},
                          {-2.25f, "-2.250000"}};
    for (const Case &c : cases) {
        // The writer's output is captured as a string so it can be compared byte for byte and then
        // reopened for reading.
        std::string bytes =
            write_to_string([&](ALLEGRO_FILE *f) { return qvf_fwrite_float(f, c.value); });
        // Streaming c.text names the failing case in the message, because one test covers four
        // values.
        EXPECT_EQ(bytes, text_float(c.text)) << c.text;
        ALLEGRO_FILE *f = open_bytes(bytes);
        EXPECT_FLOAT_EQ(qvf_fread_float(f), c.value);
        al_fclose(f);
    }
}

// Zero fixes the layout: "0.000000" is eight characters, so the record is 9 bytes and the first
// byte is the count 8.
TEST(TextFloat, ZeroIsTheByte8AndEightCharacters)
{
    std::string bytes = write_to_string([](ALLEGRO_FILE *f) { return qvf_fwrite_float(f, 0); });
    // ASSERT rather than EXPECT stops the test before bytes[0] and substr(1) are taken from a
    // string of the wrong length.
    ASSERT_EQ(bytes.size(), 9u);
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(bytes.substr(1), "0.000000");
}

TEST(TextFloat, EndOfFileAndTruncationReadAsZeroAndAreReported)
{
    std::string empty;
    ALLEGRO_FILE *f = open_bytes(empty);
    // v starts at 7, so finding 0 afterwards shows that the failed read wrote zero instead of
    // leaving the old value.
    float v = 7;
    EXPECT_FALSE(qvf_fread_float_checked(f, &v));
    EXPECT_EQ(v, 0.0f);
    al_fclose(f);

    // The count byte 8 promises eight characters but only four ("1.50") follow, so the text is
    // truncated.
    std::string cut = std::string(1, 8) + "1.50";
    f = open_bytes(cut);
    EXPECT_FALSE(qvf_fread_float_checked(f, &v));
    al_fclose(f);

    // A full length byte of 255 with garbage text stays inside the buffer.
    std::string garbage = std::string(1, static_cast<char>(255)) + std::string(255, 'x');
    // The length byte 255 is followed by all 255 bytes, so nothing is truncated. The read is
    // expected to report success, and text that is not a number reads as 0.
    f = open_bytes(garbage);
    EXPECT_TRUE(qvf_fread_float_checked(f, &v));
    EXPECT_EQ(v, 0.0f);
    al_fclose(f);
}

// The count is a little-endian 16-bit prefix: "abc" becomes 03 00 followed by the three letters,
// five bytes in all.
TEST(CountedString, WritesLengthThenBytes)
{
    std::string abc =
        write_to_string([](ALLEGRO_FILE *f) { return qvf_save_string_f(f, "abc"); });
    // The literal is split because "\x00abc" would run on as one hex escape, since a, b and c are
    // hex digits. The explicit length 5 keeps the embedded NUL.
    EXPECT_EQ(abc, std::string("\x03\x00" "abc", 5));

    // A null text is expected to be written as an empty string, a zero count with no bytes, and
    // the write reports success.
    bool ok = false;
    std::string null_text =
        write_to_string([](ALLEGRO_FILE *f) { return qvf_save_string_f(f, nullptr); }, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(null_text, std::string("\0\0", 2));
}

TEST(CountedString, RoundTripsUpToTheLongestWritableText)
{
    // The lengths cover the empty text, one byte, 300 (0x012C), which needs the high count byte,
    // and 32767, the largest count a signed 16-bit field holds.
    for (size_t n : {size_t(0), size_t(1), size_t(300), size_t(32767)}) {
        std::string text(n, 'q');
        bool ok = false;
        std::string bytes = write_to_string(
            [&](ALLEGRO_FILE *f) { return qvf_save_string_f(f, text.c_str()); }, &ok);
        ASSERT_TRUE(ok) << n;
        ALLEGRO_FILE *f = open_bytes(bytes);
        // The loaded text is a separate buffer owned by the caller, so the file can be closed
        // first. The buffer is released with al_free.
        char *back = qvf_load_string_f(f);
        al_fclose(f);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::string(back), text);
        al_free(back);
    }
}

// 32768 does not fit a signed 16-bit count. The write must fail and leave nothing in the target,
// not even a partial count.
TEST(CountedString, TextOf32768BytesCannotBeWritten)
{
    std::string text(32768, 'q');
    // ok starts true, so reading false afterwards proves the writer reported the failure.
    bool ok = true;
    std::string bytes = write_to_string(
        [&](ALLEGRO_FILE *f) { return qvf_save_string_f(f, text.c_str()); }, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(bytes.empty());
}

TEST(CountedString, HostileRecordsGiveNull)
{
    // Each record must load as null rather than as a partial or overlong string.
    const std::string cases[] = {
        std::string(),                          // nothing at all
        std::string("\x05", 1),                 // half a length
        std::string("\xff\xff", 2) + "abc",     // negative length
        std::string("\x05\x00", 2) + "abc",     // length beyond the file
        std::string("\xff\x7f", 2) + "abc",     // 32767 bytes claimed, 3 there
    };
    // The byte count in the message identifies which case failed.
    for (std::string bytes : cases) {
        ALLEGRO_FILE *f = open_bytes(bytes);
        EXPECT_EQ(qvf_load_string_f(f), nullptr) << bytes.size();
        al_fclose(f);
    }
}

// The fixture holds a 13x7 pattern bitmap and helpers that save it as a counted PNG record and
// load a record back from bytes.
class CountedPng : public ::testing::Test {
protected:
    void SetUp() override { bitmap = make_pattern_bitmap(13, 7); }
    void TearDown() override { al_destroy_bitmap(bitmap); }
    std::string saved()
    {
        bool ok = false;
        std::string bytes =
            write_to_string([&](ALLEGRO_FILE *f) { return qvf_save_bitmap_f(f, bitmap); }, &ok);
        EXPECT_TRUE(ok);
        return bytes;
    }
    // When consumed is given, the file position after the load reports how many bytes the loader
    // used.
    ALLEGRO_BITMAP *load(std::string bytes, int64_t *consumed = nullptr)
    {
        ALLEGRO_FILE *f = open_bytes(bytes);
        ALLEGRO_BITMAP *b = qvf_load_bitmap_f(f);
        // The position must be read before al_fclose, which ends the file.
        if (consumed)
            *consumed = al_ftell(f);
        al_fclose(f);
        return b;
    }
    ALLEGRO_BITMAP *bitmap = nullptr;
};

TEST_F(CountedPng, RecordIsCountThenAWholePngFile)
{
    std::string bytes = saved();
    // 12 is the 4 count bytes plus the 8-byte PNG signature, the least that the substr checks
    // below need.
    ASSERT_GT(bytes.size(), 12u);
    // The count is rebuilt little-endian. Each byte passes through unsigned char first, so a byte
    // of 0x80 or more is not sign-extended into the higher bits.
    int32_t n = static_cast<int32_t>(static_cast<unsigned char>(bytes[0]) |
                                     (static_cast<unsigned char>(bytes[1]) << 8) |
                                     (static_cast<unsigned char>(bytes[2]) << 16) |
                                     (static_cast<unsigned char>(bytes[3]) << 24));
    EXPECT_EQ(static_cast<size_t>(n), bytes.size() - 4);
    EXPECT_EQ(bytes.substr(4, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A PNG ends with its IEND chunk, a 4-byte type followed by a 4-byte CRC, so the type starts 8
    // bytes before the end.
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

TEST_F(CountedPng, LoadsBackTheSamePixelsAndConsumesTheRecord)
{
    // Four extra bytes follow the record. The loader must stop at the end of the record, so the
    // expected position is the size minus 4.
    std::string bytes = saved() + "tail";
    int64_t consumed = 0;
    ALLEGRO_BITMAP *back = load(bytes, &consumed);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(same_pixels(back, bitmap));
    EXPECT_EQ(consumed, static_cast<int64_t>(bytes.size() - 4));
    al_destroy_bitmap(back);
}

TEST_F(CountedPng, SavesWithoutAnyUserDataDirectory)
{
    // The PNG is encoded in memory: no scratch file, so no directory needed
    // and no name two running copies could share.
    ALLEGRO_PATH *saved_path = qvf_data_path;
    // The path is restored right after the save, before any ASSERT can return early and leave it
    // null for the tests that follow.
    qvf_data_path = nullptr;
    std::string bytes = saved();
    qvf_data_path = saved_path;
    ALLEGRO_BITMAP *back = load(bytes);
    ASSERT_NE(back, nullptr);
    al_destroy_bitmap(back);
}

TEST_F(CountedPng, NullBitmapIsNotWritten)
{
    // ok starts true so that the false result can only come from the writer refusing the null
    // bitmap.
    bool ok = true;
    std::string bytes =
        write_to_string([](ALLEGRO_FILE *f) { return qvf_save_bitmap_f(f, nullptr); }, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(CountedPng, FullTargetReportsFailure)
{
    bool ok = true;
    // The third argument caps the target at 40 bytes. Any counted PNG record needs at least 4 + 8
    // + 25 + 12 = 49 bytes (count, signature, header chunk, end chunk), so the write must fail.
    write_to_string([&](ALLEGRO_FILE *f) { return qvf_save_bitmap_f(f, bitmap); }, &ok, 40);
    EXPECT_FALSE(ok);
}

// A PNG header (signature and image header chunk) stating the given size,
// followed by junk instead of image data.
static std::string png_claiming(uint32_t w, uint32_t h)
{
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Width and then height, each stored most significant byte first, as PNG requires.
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; i--)
            s += static_cast<char>((v >> (8 * i)) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5) + "crc!" + std::string(64, 'j');
    return s;
}

TEST_F(CountedPng, HostileRecordsGiveNull)
{
    std::string good = saved();
    // The bytes after the 4-byte count form the bare PNG, reused below under counts that are
    // wrong.
    std::string png = good.substr(4);
    std::string corrupt = png;
    // The XOR with 0x5a changes every byte from offset 40, past the 33 bytes of signature and
    // header chunk, up to the last 12 bytes, which hold the end chunk. The file still looks like a
    // PNG but cannot decode.
    for (size_t i = 40; i < corrupt.size() - 12; i++)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"short count", "\x10\x00"},
        {"zero count", le32(0) + png},
        {"negative count", le32(-5) + png},
        {"count far beyond the file", le32(INT_MAX) + png},
        {"count one beyond the file", le32(static_cast<int64_t>(png.size()) + 1) + png},
        {"truncated data", le32(static_cast<int64_t>(png.size())) + png.substr(0, png.size() / 2)},
        {"not a PNG", le32(100) + std::string(100, 'x')},
        {"PNG that does not decode", le32(static_cast<int64_t>(corrupt.size())) + corrupt},
        {"PNG claiming a giant image", le32(static_cast<int64_t>(png_claiming(100000, 100000).size())) +
                                           png_claiming(100000, 100000)},
        {"PNG claiming too many pixels", le32(static_cast<int64_t>(png_claiming(16384, 16384).size())) +
                                             png_claiming(16384, 16384)},
    };
    for (const Case &c : cases) {
        ALLEGRO_BITMAP *b = load(c.bytes);
        EXPECT_EQ(b, nullptr) << c.what;
        al_destroy_bitmap(b);
    }
}

// A PNG with no count in front must be read only up to its own end, so the five bytes that follow
// can still be read.
TEST_F(CountedPng, BarePngStreamLeavesTheFileAfterThePng)
{
    std::string png = saved().substr(4);
    std::string bytes = png + "after";
    ALLEGRO_FILE *f = open_bytes(bytes);
    ALLEGRO_BITMAP *back = qvf_load_png_stream_f(f);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(same_pixels(back, bitmap));
    char rest[5];
    EXPECT_EQ(al_fread(f, rest, 5), 5u);
    EXPECT_EQ(std::string(rest, 5), "after");
    al_fclose(f);
    al_destroy_bitmap(back);

    // Only the width is large here (100000 x 3). The bare-stream reader must refuse it as well.
    std::string giant = png_claiming(100000, 3);
    f = open_bytes(giant);
    EXPECT_EQ(qvf_load_png_stream_f(f), nullptr);
    al_fclose(f);
}

TEST(LittleEndianReads, ReportShortReads)
{
    // Reads 34 12 as 0x1234 and 78 56 34 12 as 0x12345678. The one byte left, 0xff, is too short
    // for a 16-bit read, which must report false.
    std::string bytes("\x34\x12\x78\x56\x34\x12\xff", 7);
    ALLEGRO_FILE *f = open_bytes(bytes);
    int16_t a;
    int32_t b;
    ASSERT_TRUE(qvf_fread_le16(f, &a));
    EXPECT_EQ(a, 0x1234);
    ASSERT_TRUE(qvf_fread_le32(f, &b));
    EXPECT_EQ(b, 0x12345678);
    EXPECT_FALSE(qvf_fread_le16(f, &a));
    al_fclose(f);
}
