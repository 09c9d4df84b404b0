// Packed file streams: ids, modes, buffering, integers, text, seeking,
// chunks, passwords and bad input.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <dirent.h>
#include <random>
#include <string>
#include <vector>

#include "core/packfile.h"
#include "memory_packfile.h"
#include "support/test_support.h"

namespace {

// Tests the packed file streams against real files in a fresh temporary directory per test, and
// against in-memory streams from memory_packfile. The helpers bytes, be32 and sample build exact
// byte strings, and the fixture's write_with, read_with and drain open a stream, fill it or empty
// it, and close it. SetUp and TearDown both clear the global password, because packfile_password
// sets state that would otherwise carry into later tests. lzss_periodic and old_scheme_file build
// encoded files by hand, so tests can feed deeply nested chunks and the older password layout. The
// tests cover ids per mode, buffer flushing, byte order, line handling, pushback, seeking, chunks,
// passwords and damaged or failing input.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Appends the text "face pixel " two times in three and a random byte otherwise. The result
// compresses, yet can hold any byte value. mt19937 is deterministic, so a given seed always yields
// the same bytes, and resize trims the last piece so the length is exact. The password test looks
// for "face pixel" on disk to see whether the content was scrambled.
std::string sample(size_t size, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size)
        s += (rng() % 3 == 0) ? std::string(1, static_cast<char>(rng())) : std::string("face pixel ");
    s.resize(size);
    return s;
}

// Produces the four bytes most significant first. Going through uint32_t makes negative sizes come
// out in two's complement; for example, -9 becomes FF FF FF F7.
std::string be32(int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    return bytes({int(u >> 24), int((u >> 16) & 0xFF), int((u >> 8) & 0xFF), int(u & 0xFF)});
}

// Fixture that gives each test its own directory and a cleared password.
class Packfile : public testing::Test {
protected:
    void SetUp() override
    {
        // The password is process-wide, so each test starts with none.
        packfile_password(nullptr);
        dir = test_make_temp_dir("packfile");
        ASSERT_FALSE(dir.empty());
    }
    // Clears the password again so that a test failing midway cannot leave its password active for
    // the tests that follow.
    void TearDown() override { packfile_password(nullptr); }

    std::string path(const char *name) const { return dir + "/" + name; }

    // Writes data through a new stream opened with mode; false on any failure.
    bool write_with(const std::string &file, const char *mode, const std::string &data)
    {
        PACKFILE *f = pack_fopen(file.c_str(), mode);
        if (!f)
            return false;
        // The stream is closed even when the write came up short, so it is always released. A
        // failing close also counts as failure, because buffered bytes only reach the file during
        // the flush at close.
        bool ok = pack_fwrite(data.data(), static_cast<long>(data.size()), f) == static_cast<long>(data.size());
        return pack_fclose(f) == 0 && ok;
    }

    // Reads a stream to its end with getc.
    static std::string drain(PACKFILE *f)
    {
        std::string out;
        int c;
        while ((c = pack_getc(f)) != EOF)
            out.push_back(static_cast<char>(c));
        return out;
    }

    // Both a failed open and an empty file return ""; the optional opened flag tells the two
    // apart.
    std::string read_with(const std::string &file, const char *mode, bool *opened = nullptr)
    {
        PACKFILE *f = pack_fopen(file.c_str(), mode);
        if (opened)
            *opened = f != nullptr;
        if (!f)
            return std::string();
        std::string out = drain(f);
        // A read that ended cleanly has feof set and no error flag, so each caller of read_with
        // checks this as well.
        EXPECT_TRUE(pack_feof(f));
        EXPECT_FALSE(pack_ferror(f));
        pack_fclose(f);
        return out;
    }

    std::string dir;
};

TEST_F(Packfile, WritingModesStartWithTheirIds)
{
    struct Case {
        const char *mode;
        std::string prefix;
    };
    // With both '!' and 'p' in the mode, the later letter decides the id: "wp!" gives the stored
    // id and "w!p" the compressed one. Upper-case modes behave like lower-case ones. Plain "w"
    // writes no id.
    const Case cases[] = {
        {"w!", "vkr."}, {"W!", "vkr."}, {"wp", "vkr!"}, {"WP", "vkr!"}, {"w", ""}, {"wp!", "vkr."}, {"w!p", "vkr!"},
    };
    const std::string data = sample(100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        std::string file = path("ids.dat");
        ASSERT_TRUE(write_with(file, c.mode, data));
        std::string on_disk = test_read_file(file);
        ASSERT_GE(on_disk.size(), c.prefix.size());
        // Compares at most four bytes; for plain "w" the prefix is empty and nothing is compared.
        EXPECT_EQ(on_disk.substr(0, 4 < c.prefix.size() ? 4 : c.prefix.size()), c.prefix);
        if (c.prefix.empty()) {
            // With no id, the file holds exactly the bytes written.
            EXPECT_EQ(on_disk, data);
        } else if (c.prefix == "vkr.") {
            // A stored file is its id followed by the data unchanged. Compressed bodies are
            // checked by reading them back in RoundTripsStoredAndCompressed.
            EXPECT_EQ(on_disk.substr(4), data);
        }
    }
}

TEST_F(Packfile, NothingWrittenLeavesOnlyTheId)
{
    // Even with nothing written, a compressed file gets its four-byte id.
    ASSERT_TRUE(write_with(path("empty.dat"), "wp", ""));
    EXPECT_EQ(test_read_file(path("empty.dat")), "vkr!");
    bool opened = false;
    // An id-only compressed file opens and reads as empty rather than failing.
    EXPECT_EQ(read_with(path("empty.dat"), "rp", &opened), "");
    EXPECT_TRUE(opened);
}

TEST_F(Packfile, RoundTripsStoredAndCompressed)
{
    // 4095, 4096 and 4097 sit on either side of the 4096-byte buffer, and 100000 spans many
    // refills.
    for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 100000u}) {
        for (const char *mode : {"w!", "wp"}) {
            SCOPED_TRACE(testing::Message() << mode << " " << size);
            std::string data = sample(size, static_cast<unsigned>(size));
            ASSERT_TRUE(write_with(path("rt.dat"), mode, data));
            EXPECT_EQ(read_with(path("rt.dat"), "rp"), data);
            // Upper-case "RP" reads the same as "rp".
            EXPECT_EQ(read_with(path("rt.dat"), "RP"), data);
        }
    }
}

TEST_F(Packfile, ReadingModesTellPackedFilesFromOthers)
{
    const std::string data = "hello packed world";
    test_write_file(path("stored.dat"), "vkr." + data);
    test_write_file(path("foreign.dat"), "GIF8" + data);

    bool opened = false;
    EXPECT_EQ(read_with(path("stored.dat"), "rp", &opened), data);
    EXPECT_TRUE(opened);
    // Plain "r" does not interpret the id, so it returns it as data.
    EXPECT_EQ(read_with(path("stored.dat"), "r"), "vkr." + data);

    // "rp" refuses a file whose first four bytes are not a known id, while "r" reads the same file
    // as raw bytes.
    EXPECT_EQ(read_with(path("foreign.dat"), "rp", &opened), "");
    EXPECT_FALSE(opened);
    EXPECT_EQ(read_with(path("foreign.dat"), "r", &opened), "GIF8" + data);
    EXPECT_TRUE(opened);

    EXPECT_EQ(pack_fopen(path("missing.dat").c_str(), "r"), nullptr);
    EXPECT_EQ(pack_fopen(path("missing.dat").c_str(), "rp"), nullptr);
}

TEST_F(Packfile, TruncatedIdsFailToOpen)
{
    // Ids of 0, 1 and 3 bytes are too short to compare against the four-byte id, so "rp" refuses
    // them.
    for (const std::string &content : {std::string(), std::string("v"), std::string("vkr")}) {
        test_write_file(path("short.dat"), content);
        EXPECT_EQ(pack_fopen(path("short.dat").c_str(), "rp"), nullptr) << content.size();
    }
}

TEST_F(Packfile, FlushesWhenTheBufferHolds4095BytesAndAnotherArrives)
{
    PACKFILE *f = pack_fopen(path("flush.dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 4095; i++)
        ASSERT_EQ(pack_putc(i & 0xFF, f), i & 0xFF);
    // After 4095 bytes, remaining is already 0, but nothing has been written yet.
    EXPECT_EQ(f->buffer_count, 4095);
    EXPECT_EQ(f->remaining, 0);
    // The next byte writes out the 4095 held bytes and then starts a new buffer with itself: count
    // 1, remaining 4095. position counts every byte put, 4096.
    ASSERT_EQ(pack_putc(0xAB, f), 0xAB);
    EXPECT_EQ(f->buffer_count, 1);
    EXPECT_EQ(f->remaining, 4095);
    EXPECT_EQ(f->position, 4096);
    EXPECT_EQ(pack_fclose(f), 0);
    std::string on_disk = test_read_file(path("flush.dat"));
    ASSERT_EQ(on_disk.size(), 4096u);
    // The last loop byte is 4094 & 0xFF = 254; the flushed block must end with it, and the byte
    // put after the flush must follow it.
    EXPECT_EQ(static_cast<unsigned char>(on_disk[4094]), 4094 & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(on_disk[4095]), 0xAB);
}

TEST_F(Packfile, IntegersInBothByteOrders)
{
    MemoryStream le, be;
    le.data = bytes({0x01, 0x02, 0x03, 0x04});
    be.data = bytes({0x04, 0x03, 0x02, 0x01});
    PACKFILE *fl = memory_packfile(&le), *fb = memory_packfile(&be);
    // igetl takes the first byte as least significant and mgetl takes it as most significant, so
    // the bytes 01 02 03 04 and 04 03 02 01 both give 0x04030201.
    EXPECT_EQ(pack_igetl(fl), 0x04030201);
    EXPECT_EQ(pack_mgetl(fb), 0x04030201);
    EXPECT_EQ(fl->position, 4);
    pack_fclose(fl);
    pack_fclose(fb);

    MemoryStream words;
    words.data = bytes({0x34, 0x12, 0x12, 0x34, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00});
    PACKFILE *fw = memory_packfile(&words);
    // Reads from one stream in sequence: 34 12 as little-endian, then 12 34 as big-endian, both
    // 0x1234.
    EXPECT_EQ(pack_igetw(fw), 0x1234);
    EXPECT_EQ(pack_mgetw(fw), 0x1234);
    // FF FF comes back as 0xFFFF rather than -1, so a full word never equals EOF.
    EXPECT_EQ(pack_igetw(fw), 0xFFFF);
    // 80 00 00 00 read big-endian is INT32_MIN, which differs from EOF (-1).
    EXPECT_EQ(pack_mgetl(fw), INT32_MIN);
    // No bytes are left, so the word read reports EOF.
    EXPECT_EQ(pack_igetw(fw), EOF);
    pack_fclose(fw);

    MemoryStream out;
    PACKFILE *fo = memory_packfile(&out);
    EXPECT_EQ(pack_iputw(0x1234, fo), 0x1234);
    EXPECT_EQ(pack_mputw(0x1234, fo), 0x1234);
    EXPECT_EQ(pack_iputl(0x01020304, fo), 0x01020304);
    // -2 is written as FF FF FF FE, and the call returns the value it wrote.
    EXPECT_EQ(pack_mputl(-2, fo), -2);
    EXPECT_EQ(out.data, bytes({0x34, 0x12, 0x12, 0x34, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(fo->position, 12);
    pack_fclose(fo);
}

TEST_F(Packfile, IntegersReportMissingBytes)
{
    // With 0 to 3 bytes available, neither long reader can complete, and each reports EOF instead
    // of a partial value.
    for (size_t have = 0; have < 4; have++) {
        MemoryStream in;
        in.data = std::string(have, '\x11');
        PACKFILE *f = memory_packfile(&in);
        EXPECT_EQ(pack_igetl(f), EOF) << have;
        pack_fclose(f);
        // The first stream moved the shared MemoryStream's read position; rewinding it lets the
        // big-endian read see the same bytes.
        in.read_at = 0;
        f = memory_packfile(&in);
        EXPECT_EQ(pack_mgetl(f), EOF) << have;
        pack_fclose(f);
    }

    MemoryStream out;
    // The memory stream accepts two bytes and fails every write after that.
    out.fail_after = 2;
    PACKFILE *f = memory_packfile(&out);
    EXPECT_EQ(pack_mputl(0x01020304, f), EOF);
    EXPECT_EQ(out.data, bytes({0x01, 0x02})); // later bytes are not attempted
    // Once writes have failed, later writes on the same stream also return EOF.
    EXPECT_EQ(pack_iputw(7, f), EOF);
    pack_fclose(f);
}

TEST_F(Packfile, ReadsLinesWithAnyLineEnd)
{
    MemoryStream in;
    in.data = "abcdef\nab\r\r\ncd\r\nlast";
    PACKFILE *f = memory_packfile(&in);
    // Size 4 leaves room for three characters plus the terminator.
    char line[4];
    // "abc" fills the buffer before any line end, so the call stores it but returns nullptr; the
    // rest of the line comes with the next call.
    EXPECT_EQ(pack_fgets(line, 4, f), nullptr);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(pack_fgets(line, 4, f), line);
    EXPECT_STREQ(line, "def");
    EXPECT_EQ(pack_fgets(line, 4, f), line);
    EXPECT_STREQ(line, "ab");
    // In "ab\r\r\n", the first \r ends "ab", and \r\n then counts as one line end, giving an empty
    // line.
    EXPECT_EQ(pack_fgets(line, 4, f), line);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(pack_fgets(line, 4, f), line);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(pack_fgets(line, 4, f), nullptr); // "las" fills the line
    EXPECT_STREQ(line, "las");
    EXPECT_EQ(pack_fgets(line, 4, f), line);    // the end of the file ends a line
    EXPECT_STREQ(line, "t");
    // The 'x' shows that the next call, at the end of the stream, overwrites the buffer with an
    // empty string as it returns nullptr.
    line[0] = 'x';
    EXPECT_EQ(pack_fgets(line, 4, f), nullptr);
    EXPECT_STREQ(line, "");
    pack_fclose(f);
}

TEST_F(Packfile, ReadsCrCrAsTwoLineEndsFromAFile)
{
    // The file holds "ab", then two CRs with no LF, then "cd" and no final line end.
    test_write_file(path("lines.txt"), "ab\r\rcd");
    PACKFILE *f = pack_fopen(path("lines.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(pack_fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "ab");
    ASSERT_NE(pack_fgets(line, sizeof(line), f), nullptr);
    // Each lone CR is a line end, so the second one yields an empty line.
    EXPECT_STREQ(line, "");
    ASSERT_NE(pack_fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "cd");
    // After "cd" was returned at end of file, nothing is left, and the call returns nullptr.
    EXPECT_EQ(pack_fgets(line, sizeof(line), f), nullptr);
    pack_fclose(f);
}

TEST_F(Packfile, LineOfNoRoomStoresNothing)
{
    MemoryStream in;
    in.data = "xyz";
    PACKFILE *f = memory_packfile(&in);
    char line[2] = {'?', '?'};
    // With size 0, nothing is stored, not even a terminator.
    EXPECT_EQ(pack_fgets(line, 0, f), nullptr);
    EXPECT_EQ(line[0], '?');
    // With size 1, there is room only for the terminator, so an empty string is stored and nullptr
    // returned. No byte is consumed.
    EXPECT_EQ(pack_fgets(line, 1, f), nullptr);
    EXPECT_EQ(line[0], '\0');
    EXPECT_EQ(pack_getc(f), 'x'); // pushed back, still to be read
    pack_fclose(f);
}

TEST_F(Packfile, WritesLinesWithCrLf)
{
    MemoryStream out;
    PACKFILE *f = memory_packfile(&out);
    // Each \n is written as \r\n, and success returns 0.
    EXPECT_EQ(pack_fputs("a\nb", f), 0);
    EXPECT_EQ(out.data, bytes({'a', '\r', '\n', 'b'}));
    pack_fclose(f);

    MemoryStream full;
    // The stream fails after its first byte, so the string cannot be written in full and fputs
    // returns EOF.
    full.fail_after = 1;
    f = memory_packfile(&full);
    EXPECT_EQ(pack_fputs("a\nb", f), EOF);
    pack_fclose(f);
}

TEST_F(Packfile, PushesBytesBack)
{
    test_write_file(path("unget.dat"), "xy");
    PACKFILE *f = pack_fopen(path("unget.dat").c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pack_ungetc('q', f), EOF); // nothing read yet
    EXPECT_EQ(pack_getc(f), 'x');
    EXPECT_EQ(pack_getc(f), 'y');
    // feof is set as soon as the last byte has been read, before any getc returns EOF.
    EXPECT_TRUE(pack_feof(f));
    // Pushing a byte back after reaching the end clears feof until that byte is read again.
    EXPECT_EQ(pack_ungetc('z', f), 'z');
    EXPECT_FALSE(pack_feof(f));
    EXPECT_EQ(pack_getc(f), 'z');
    EXPECT_TRUE(pack_feof(f));
    // Once the end is reached, repeated reads keep returning EOF.
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_EQ(pack_getc(f), EOF);
    pack_fclose(f);
}

TEST_F(Packfile, SeeksForwardInEveryKindOfStream)
{
    const std::string data = sample(10000, 3);
    for (const char *mode : {"w", "w!", "wp"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(write_with(path("seek.dat"), mode, data));
        // mode[1] is nonzero for "w!" and "wp", so those files are read with "rp" to strip their
        // id.
        PACKFILE *f = pack_fopen(path("seek.dat").c_str(), mode[1] ? "rp" : "r");
        ASSERT_NE(f, nullptr);
        // The offset is relative to the current position: after seeking 10 and reading one byte
        // the position is 11, and a further seek of 5000 lands on byte 5011.
        ASSERT_EQ(pack_fseek(f, 10), 0);
        EXPECT_EQ(f->position, 10);
        EXPECT_EQ(pack_getc(f), static_cast<unsigned char>(data[10]));
        ASSERT_EQ(pack_fseek(f, 5000), 0); // past the buffer
        EXPECT_EQ(f->position, 5011);
        EXPECT_EQ(pack_getc(f), static_cast<unsigned char>(data[5011]));
        // A negative offset is refused with -1.
        EXPECT_EQ(pack_fseek(f, -1), -1);
        // Seeking past the end succeeds; the next read then meets the end.
        ASSERT_EQ(pack_fseek(f, 100000), 0); // past the end
        EXPECT_EQ(pack_getc(f), EOF);
        EXPECT_TRUE(pack_feof(f));
        pack_fclose(f);
    }
    PACKFILE *w = pack_fopen(path("seek.dat").c_str(), "w");
    // Seeking is refused on a stream opened for writing.
    EXPECT_EQ(pack_fseek(w, 1), -1);
    pack_fclose(w);
}

TEST_F(Packfile, CompressedChunkIsStoredAsSizesAndLzssBytes)
{
    // A long run of one byte followed by mixed data gives the LZSS encoder both matches and
    // literals.
    const std::string data = std::string(3000, 'z') + sample(500);
    PACKFILE *f = pack_fopen(path("chunk.dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    pack_fputs("head", f);
    PACKFILE *chunk = pack_fopen_chunk(f, 1);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(pack_fwrite(data.data(), static_cast<long>(data.size()), chunk), static_cast<long>(data.size()));
    ASSERT_EQ(pack_fclose_chunk(chunk), f);
    // Closing a written chunk leaves its uncompressed size in _packfile_datasize.
    EXPECT_EQ(_packfile_datasize, static_cast<int32_t>(data.size()));
    pack_fputs("tail", f);
    ASSERT_EQ(pack_fclose(f), 0);

    std::string on_disk = test_read_file(path("chunk.dat"));
    std::string packed = lzss_compress(data);
    EXPECT_EQ(_packfile_filesize, static_cast<int32_t>(packed.size()));
    // A chunk in the parent is its compressed size, then its data size negated (the negative sign
    // marks LZSS), both big-endian, then the LZSS bytes. The parent's own bytes continue after it.
    EXPECT_EQ(on_disk, "head" + be32(static_cast<int32_t>(packed.size())) + be32(-static_cast<int32_t>(data.size())) +
                           packed + "tail");

    PACKFILE *r = pack_fopen(path("chunk.dat").c_str(), "r");
    ASSERT_NE(r, nullptr);
    char head[5];
    ASSERT_EQ(pack_fread(head, 4, r), 4);
    // The second argument is 0 on reading, yet the chunk is still decoded, because the negative
    // size field decides it.
    PACKFILE *in = pack_fopen_chunk(r, 0);
    ASSERT_NE(in, nullptr);
    // Opening a chunk for reading also sets _packfile_datasize from its header.
    EXPECT_EQ(_packfile_datasize, static_cast<int32_t>(data.size()));
    EXPECT_EQ(drain(in), data);
    EXPECT_TRUE(pack_feof(in));
    ASSERT_EQ(pack_fclose_chunk(in), r);
    // After the chunk is closed, the parent stands just past the chunk, so only "tail" remains.
    EXPECT_EQ(drain(r), "tail");
    pack_fclose(r);
}

TEST_F(Packfile, NestedChunksOfBothKindsRoundTrip)
{
    for (const char *outer_mode : {"w", "w!", "wp"}) {
        SCOPED_TRACE(outer_mode);
        PACKFILE *f = pack_fopen(path("nested.dat").c_str(), outer_mode);
        ASSERT_NE(f, nullptr);
        // Chunk a is stored and holds a long, then compressed chunk b, then another long, so the
        // reader must resume a at the right byte after b.
        PACKFILE *a = pack_fopen_chunk(f, 0);
        ASSERT_NE(a, nullptr);
        pack_mputl(0x11223344, a);
        PACKFILE *b = pack_fopen_chunk(a, 1);
        ASSERT_NE(b, nullptr);
        std::string inner = sample(9000, 8);
        pack_fwrite(inner.data(), static_cast<long>(inner.size()), b);
        ASSERT_EQ(pack_fclose_chunk(b), a);
        pack_mputl(0x55667788, a);
        ASSERT_EQ(pack_fclose_chunk(a), f);
        pack_fputs("after", f);
        ASSERT_EQ(pack_fclose(f), 0);

        PACKFILE *r = pack_fopen(path("nested.dat").c_str(), outer_mode[1] ? "rp" : "r");
        ASSERT_NE(r, nullptr);
        PACKFILE *ra = pack_fopen_chunk(r, 0);
        ASSERT_NE(ra, nullptr);
        // Whether a chunk is compressed comes from its header, not from the argument given when
        // reading.
        EXPECT_FALSE(ra->flags & PACKFILE_COMPRESSED);
        EXPECT_EQ(pack_mgetl(ra), 0x11223344);
        PACKFILE *rb = pack_fopen_chunk(ra, 0);
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->flags & PACKFILE_COMPRESSED);
        EXPECT_EQ(drain(rb), inner);
        ASSERT_EQ(pack_fclose_chunk(rb), ra);
        EXPECT_EQ(pack_mgetl(ra), 0x55667788);
        ASSERT_EQ(pack_fclose_chunk(ra), r);
        EXPECT_EQ(drain(r), "after");
        pack_fclose(r);
    }
}

TEST_F(Packfile, ClosingAChunkEarlySkipsTheRest)
{
    PACKFILE *f = pack_fopen(path("skip.dat").c_str(), "wp");
    ASSERT_NE(f, nullptr);
    // One compressed chunk, then one stored, each holding 5009 bytes, followed by a word in the
    // parent.
    for (int pack : {1, 0}) {
        PACKFILE *c = pack_fopen_chunk(f, pack);
        ASSERT_NE(c, nullptr);
        std::string data = std::string(5000, 'a') + "abcabcabc";
        pack_fwrite(data.data(), static_cast<long>(data.size()), c);
        ASSERT_EQ(pack_fclose_chunk(c), f);
    }
    pack_mputw(0xBEEF, f);
    ASSERT_EQ(pack_fclose(f), 0);

    PACKFILE *r = pack_fopen(path("skip.dat").c_str(), "rp");
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 2; i++) {
        PACKFILE *c = pack_fopen_chunk(r, 0);
        ASSERT_NE(c, nullptr);
        // Reading only the first byte and then closing must skip the rest of the chunk, whether
        // stored or compressed.
        EXPECT_EQ(pack_getc(c), 'a');
        ASSERT_EQ(pack_fclose_chunk(c), r);
    }
    // The word is found only if both closes skipped exactly to the end of their chunk.
    EXPECT_EQ(pack_mgetw(r), 0xBEEF);
    EXPECT_EQ(pack_getc(r), EOF);
    pack_fclose(r);
}

TEST_F(Packfile, ChunkDataEndingInAMatchDoesNotReadPastTheChunk)
{
    // The chunk's LZSS stream ends with a reference; what follows the chunk in
    // the parent must stay for the parent.
    PACKFILE *f = pack_fopen(path("match_end.dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    PACKFILE *c = pack_fopen_chunk(f, 1);
    pack_fputs("abcabcabcabc", c);
    ASSERT_EQ(pack_fclose_chunk(c), f);
    pack_fputs("XY", f);
    pack_fclose(f);

    PACKFILE *r = pack_fopen(path("match_end.dat").c_str(), "r");
    ASSERT_NE(r, nullptr);
    c = pack_fopen_chunk(r, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(drain(c), "abcabcabcabc");
    EXPECT_TRUE(pack_feof(c));
    // Past the chunk's end, reads stay at EOF rather than going on into the parent's bytes.
    EXPECT_EQ(pack_getc(c), EOF);
    ASSERT_EQ(pack_fclose_chunk(c), r);
    EXPECT_EQ(drain(r), "XY");
    pack_fclose(r);
}

// An LZSS stream for data shaped as prefix, then period repeated to
// body_length bytes, then suffix: literals, except that the body after its
// first period is copied 16 bytes at a time from one period back. Its groups
// of eight copies repeat every 32 groups (544 bytes), so the stream is itself
// periodic data of the same shape: nested into chunks level after level, a
// few hundred bytes can stand for megabytes.
struct PeriodicStream {
    // The encoded stream, as flag bytes each followed by up to eight literals or copies.
    std::string bytes;
    // The byte span of all full groups made only of copies, from the first such group's start to
    // the last one's end; periodic_begin stays npos if there is none.
    size_t periodic_begin = std::string::npos, periodic_end = 0;
};

PeriodicStream lzss_periodic(const std::string &prefix, const std::string &period, size_t body_length,
                             const std::string &suffix)
{
    PeriodicStream out;
    std::string group;
    // r follows the ring position modulo 4096, starting at 4078, so that copy sources are
    // expressed as ring offsets.
    int items = 0, r = 4078;
    unsigned flags = 0;
    bool copies_only = true;
    // Writes the pending group behind its flag byte. A full group of eight copies extends the
    // periodic span.
    auto flush = [&] {
        if (items == 0)
            return;
        const size_t start = out.bytes.size();
        out.bytes.push_back(static_cast<char>(flags));
        out.bytes += group;
        if (items == 8 && copies_only) {
            if (out.periodic_begin == std::string::npos)
                out.periodic_begin = start;
            out.periodic_end = out.bytes.size();
        }
        group.clear();
        items = 0;
        flags = 0;
        copies_only = true;
    };
    auto literal = [&](char c) {
        // A set bit marks a literal; copies leave their bit clear.
        flags |= 1u << items;
        group.push_back(c);
        r = (r + 1) & 4095;
        copies_only = false;
        if (++items == 8)
            flush();
    };
    auto copy16 = [&](size_t distance) {
        // Encodes the source ring offset over two bytes: low eight bits, then the high four bits
        // in the top nibble with length minus 3 in the low nibble. For example, with r 4078 and
        // distance 1, the source is 4077 (0xFED), giving ED then F0 | 0D = FD.
        const int from = (r - static_cast<int>(distance)) & 4095;
        group.push_back(static_cast<char>(from & 0xFF));
        group.push_back(static_cast<char>(((from >> 4) & 0xF0) | (16 - 3)));
        r = (r + 16) & 4095;
        if (++items == 8)
            flush();
    };
    for (char c : prefix)
        literal(c);
    size_t done = 0;
    // The first period must go out as literals before any copy can refer one period back; a body
    // shorter than one period is all literals.
    if (body_length >= period.size()) {
        for (char c : period)
            literal(c);
        done = period.size();
        // For example, a body of 40 with period 1 gives 1 literal, copies covering bytes 1 to 32,
        // and then 7 literals.
        for (; body_length - done >= 16; done += 16)
            copy16(period.size());
    }
    // done % period.size() keeps the leftover literals in step with the period.
    for (; done < body_length; done++)
        literal(period[done % period.size()]);
    for (char c : suffix)
        literal(c);
    // Writes out the last, partial group; only its used flag bits are set.
    flush();
    return out;
}

TEST_F(Packfile, NestedCompressedChunksCannotMultiplyASmallFile)
{
    // Five compressed chunks one inside the other; the innermost holds
    // 16 MiB of zeros, the whole file under 4 KiB. Every size field is true.
    const size_t zeros = 16u << 20;
    const int depth = 5;
    // The innermost level encodes 16 MiB of zero bytes with a period of one byte.
    PeriodicStream stream = lzss_periodic("", std::string(1, '\0'), zeros, "");
    size_t data_size = zeros;
    // Each pass makes the previous level's chunk (its eight size bytes plus its stream) the data
    // of the next level, and encodes it again.
    for (int level = depth; level > 1; level--) {
        const std::string head = be32(static_cast<int32_t>(stream.bytes.size())) +
                                 be32(-static_cast<int32_t>(data_size));
        // The next level's data is this chunk: eight header bytes plus the stream.
        data_size = head.size() + stream.bytes.size();
        ASSERT_NE(stream.periodic_begin, std::string::npos);
        const size_t b = stream.periodic_begin, e = stream.periodic_end;
        // The stream's periodic span repeats every 544 bytes (32 groups of 17 bytes), so taking
        // one stretch of it as the period rebuilds the stream exactly from a few hundred bytes.
        stream = lzss_periodic(head + stream.bytes.substr(0, b), stream.bytes.substr(b, 544), e - b,
                               stream.bytes.substr(e));
    }
    const std::string file = be32(static_cast<int32_t>(stream.bytes.size())) +
                             be32(-static_cast<int32_t>(data_size)) + stream.bytes;
    // The outermost stream wraps everything in under 4 KiB while claiming a 16 MiB innermost
    // payload.
    ASSERT_LT(file.size(), 4096u);
    ASSERT_TRUE(test_write_file(path("nest.dat"), file));

    // Two layers of LZSS open; the third is refused. Whatever the open chunks
    // hold stays within what two layers can make of the file.
    PACKFILE *r = pack_fopen(path("nest.dat").c_str(), "r");
    ASSERT_NE(r, nullptr);
    std::vector<PACKFILE *> open = {r};
    // Keeps opening one chunk inside the last until one is refused or more than depth chunks would
    // be open.
    while (static_cast<int>(open.size()) <= depth) {
        PACKFILE *c = pack_fopen_chunk(open.back(), 0);
        if (!c)
            break;
        open.push_back(c);
    }
    // Only PACKFILE_MAX_COMPRESSED_LEVELS chunks open beyond the root file.
    EXPECT_EQ(open.size(), 1u + PACKFILE_MAX_COMPRESSED_LEVELS);
    const std::string held = drain(open.back());
    // 72 times the file size is the bound accepted for what the opened layers can yield.
    EXPECT_LE(held.size(), file.size() * 72) << "bytes out of " << file.size() << " bytes of file";
    EXPECT_GT(held.size(), file.size()) << "the layers that open decode";
    // Closes from the innermost out; each close returns the stream that was its parent.
    for (size_t i = open.size() - 1; i > 0; i--)
        EXPECT_EQ(pack_fclose_chunk(open[i]), open[i - 1]);
    pack_fclose(r);
}

TEST_F(Packfile, ChunkCompressedOneLayerTooManyIsWrittenStored)
{
    for (const char *mode : {"w", "wp"}) {
        SCOPED_TRACE(mode);
        // A "wp" root is itself compressed and counts as one layer.
        const bool root_packed = mode[1] == 'p';
        PACKFILE *f = pack_fopen(path("layers.dat").c_str(), mode);
        ASSERT_NE(f, nullptr);
        std::vector<PACKFILE *> chunks = {f};
        for (int i = 0; i < 3; i++) {
            PACKFILE *c = pack_fopen_chunk(chunks.back(), 1);
            ASSERT_NE(c, nullptr);
            pack_fputs(("level " + std::to_string(i + 1)).c_str(), c);
            chunks.push_back(c);
        }
        pack_fputs(" innermost", chunks.back());
        for (size_t i = chunks.size() - 1; i > 0; i--)
            ASSERT_EQ(pack_fclose_chunk(chunks[i]), chunks[i - 1]);
        ASSERT_EQ(pack_fclose(f), 0);

        PACKFILE *r = pack_fopen(path("layers.dat").c_str(), root_packed ? "rp" : "r");
        ASSERT_NE(r, nullptr);
        std::vector<PACKFILE *> read = {r};
        for (int i = 0; i < 3; i++) {
            PACKFILE *c = pack_fopen_chunk(read.back(), 0);
            ASSERT_NE(c, nullptr) << "level " << i + 1;
            // Counting the root when it is compressed, level i + 1 is compressed only while the
            // total stays within PACKFILE_MAX_COMPRESSED_LEVELS; a deeper request is written
            // stored.
            const bool packed = (root_packed ? 1 : 0) + i + 1 <= PACKFILE_MAX_COMPRESSED_LEVELS;
            EXPECT_EQ((c->flags & PACKFILE_COMPRESSED) != 0, packed) << "level " << i + 1;
            char line[16];
            // "level N" is seven bytes for a single-digit N.
            ASSERT_EQ(pack_fread(line, 7, c), 7);
            EXPECT_EQ(std::string(line, 7), "level " + std::to_string(i + 1));
            read.push_back(c);
        }
        EXPECT_EQ(drain(read.back()), " innermost");
        for (size_t i = read.size() - 1; i > 0; i--)
            ASSERT_EQ(pack_fclose_chunk(read[i]), read[i - 1]);
        pack_fclose(r);
    }
}

// Counts entries whose names do not start with '.', so "." and ".." are left out; -1 if the
// directory cannot be opened.
int count_entries(const std::string &directory)
{
    int n = 0;
    DIR *d = opendir(directory.c_str());
    if (!d)
        return -1;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] != '.')
            n++;
    }
    closedir(d);
    return n;
}

TEST_F(Packfile, ChunkTemporaryFilesAreRemoved)
{
    std::string tmp = test_make_temp_dir("chunktmp");
    // TMPDIR is pointed at an empty directory of its own so that the chunks' temporary files can
    // be counted, and it is restored afterward.
    std::string old = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.c_str(), 1);

    PACKFILE *f = pack_fopen(path("tmp.dat").c_str(), "w");
    ASSERT_NE(f, nullptr);
    PACKFILE *a = pack_fopen_chunk(f, 1);
    ASSERT_NE(a, nullptr);
    PACKFILE *b = pack_fopen_chunk(a, 0);
    ASSERT_NE(b, nullptr);
    // Each open written chunk keeps one temporary file.
    EXPECT_EQ(count_entries(tmp), 2);
    pack_fputs("x", b);
    pack_fclose_chunk(b);
    // Closing chunk b copies it into a and deletes its temporary file.
    EXPECT_EQ(count_entries(tmp), 1);
    // Closing a written chunk with pack_fclose finishes it into its parent and
    // closes the parent as well.
    EXPECT_EQ(pack_fclose(a), 0);
    EXPECT_EQ(count_entries(tmp), 0);

    setenv("TMPDIR", old.c_str(), 1);
    std::string on_disk = test_read_file(path("tmp.dat"));
    ASSERT_GE(on_disk.size(), 8u);
    // Bytes 4 to 7 are a's data size field; it is negative because a was compressed, and 9 is b's
    // eight size bytes plus "x".
    EXPECT_EQ(on_disk.substr(4, 4), be32(-9)); // b's two sizes and its "x", compressed
}

TEST_F(Packfile, ChunkWhoseTemporaryFileIsGoneFailsItsParent)
{
    for (int pack : {0, 1}) {
        SCOPED_TRACE(pack);
        PACKFILE *f = pack_fopen(path("lost.dat").c_str(), "w");
        ASSERT_NE(f, nullptr);
        pack_fputs("head", f);
        PACKFILE *chunk = pack_fopen_chunk(f, pack);
        ASSERT_NE(chunk, nullptr);
        pack_fputs("chunk data", chunk);
        // The chunk's bytes collect in a temporary file, named in the stream;
        // with it gone they cannot be copied into the parent.
        ASSERT_NE(chunk->filename, nullptr);
        // std::remove returns 0 once the file is deleted.
        ASSERT_EQ(std::remove(chunk->filename), 0);
        PACKFILE *parent = pack_fclose_chunk(chunk);
        ASSERT_EQ(parent, f) << "the parent stays reachable";
        EXPECT_TRUE(pack_ferror(f));
        EXPECT_EQ(pack_fclose(f), -1) << "and its close reports the lost chunk";
    }
}

TEST_F(Packfile, PasswordsRoundTripAndScramble)
{
    const std::string data = sample(6000, 11);
    for (const char *mode : {"w!", "wp"}) {
        SCOPED_TRACE(mode);
        packfile_password("secret");
        ASSERT_TRUE(write_with(path("pw.dat"), mode, data));
        std::string on_disk = test_read_file(path("pw.dat"));
        // With a password, the first four bytes no longer equal the plain id of the mode.
        EXPECT_NE(on_disk.substr(0, 4), mode[1] == '!' ? "vkr." : "vkr!");
        EXPECT_EQ(on_disk.find("face pixel"), std::string::npos);
        // Reading back with the same password, still set, gives the data back.
        EXPECT_EQ(read_with(path("pw.dat"), "rp"), data);

        // A wrong password fails to open the file, and so does an empty one, which counts as no
        // password.
        packfile_password("wrong");
        EXPECT_EQ(pack_fopen(path("pw.dat").c_str(), "rp"), nullptr);
        packfile_password("");
        EXPECT_EQ(pack_fopen(path("pw.dat").c_str(), "rp"), nullptr);
    }
}

TEST_F(Packfile, PasswordMasksTheIdWithTheCurrentScheme)
{
    // Password "a": the id mask is 61 61 61 00 and the current scheme's
    // constant 2A; the id bytes are then scrambled with 'a' each.
    packfile_password("a");
    // The second argument chooses between the older scheme, with no constant, and the current one,
    // which puts the constant into the mask.
    EXPECT_EQ(packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 0), static_cast<int32_t>(0x766B7221u ^ 0x61616100u));
    EXPECT_EQ(packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 1), static_cast<int32_t>(0x766B7221u ^ 0x6161612Au));
    ASSERT_TRUE(write_with(path("a.dat"), "wp", ""));
    // The masked id 170A130B, written big-endian with each byte XORed with 61, gives 76 6B 72 6A.
    EXPECT_EQ(test_read_file(path("a.dat")), bytes({0x76, 0x6B, 0x72, 0x6A}));

    // Characters above 127 count as negative bytes: FFFFFFC3, then
    // C3000000 ^ FFC30000 ^ FFFFC300 ^ FFFFFFC3.
    packfile_password("\xC3");
    EXPECT_EQ(packfile_encrypt_id(0, 0), static_cast<int32_t>(0xC33CC300u));
    packfile_password("");
    // An empty password leaves the id unchanged.
    EXPECT_EQ(packfile_encrypt_id(PACKFILE_MAGIC_STORED, 1), PACKFILE_MAGIC_STORED);
}

TEST_F(Packfile, ChunksInsidePasswordStreams)
{
    packfile_password("pw");
    // A stored root stream under a password, holding one compressed chunk.
    PACKFILE *f = pack_fopen(path("pwchunk.dat").c_str(), "w!");
    ASSERT_NE(f, nullptr);
    PACKFILE *c = pack_fopen_chunk(f, 1);
    std::string data = sample(7000, 4);
    pack_fwrite(data.data(), static_cast<long>(data.size()), c);
    ASSERT_EQ(pack_fclose_chunk(c), f);
    ASSERT_EQ(pack_fclose(f), 0);

    PACKFILE *r = pack_fopen(path("pwchunk.dat").c_str(), "rp");
    ASSERT_NE(r, nullptr);
    c = pack_fopen_chunk(r, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(drain(c), data);
    pack_fclose(c); // closes the parent too
}

// Builds a file as the older password scheme wrote it: the id masked without
// the current scheme's constant (and read through byte unscrambling), then
// either the bytes as they are or an LZSS stream with scrambled flag bytes.
std::string old_scheme_file(const std::string &file, const std::string &password, bool compressed,
                            const std::string &data)
{
    // This sets the global password and leaves it set, so the test's later read_with uses it.
    packfile_password(password.c_str());
    int32_t id = packfile_encrypt_id(compressed ? PACKFILE_MAGIC_COMPRESSED : PACKFILE_MAGIC_STORED, 0);
    std::string head = be32(id);
    for (size_t i = 0; i < 4; i++)
        head[i] = static_cast<char>(head[i] ^ password[i % password.size()]);
    std::string body = data;
    if (compressed) {
        std::string body_file = file + ".body";
        // A plain "w" stream writes no id, so the file holds only the LZSS body.
        PACKFILE *f = pack_fopen(body_file.c_str(), "w");
        // This flag makes the encoder scramble its flag bytes as the older scheme did.
        f->flags |= PACKFILE_OLD_SCRAMBLE;
        LZSS_PACK_STATE *state = create_lzss_pack_data();
        lzss_write(f, state, static_cast<int>(data.size()), reinterpret_cast<const unsigned char *>(data.data()), 1);
        free_lzss_pack_data(state);
        pack_fclose(f);
        body = test_read_file(body_file);
    }
    test_write_file(file, head + body);
    // Returns the body alone, so the caller can compare it with an unscrambled encoding.
    return body;
}

TEST_F(Packfile, ReadsTheOlderPasswordScheme)
{
    const std::string data = std::string(200, 'q') + sample(3000, 6);
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        std::string body = old_scheme_file(path("old.dat"), "opensesame", compressed, data);
        if (compressed) {
            EXPECT_NE(body, lzss_compress(data)); // flag bytes differ
            EXPECT_EQ(body.size(), lzss_compress(data).size());
        }
        // "rp" recognises the older scheme's id under the same password and reads the data back.
        EXPECT_EQ(read_with(path("old.dat"), "rp"), data);
        packfile_password("other");
        EXPECT_EQ(pack_fopen(path("old.dat").c_str(), "rp"), nullptr);
    }
}

TEST_F(Packfile, PasswordIsCopiedAndCut)
{
    // The return value is the length kept; the_password holds the copy.
    EXPECT_EQ(packfile_password("abc"), 3);
    EXPECT_STREQ(the_password, "abc");
    std::string longer(300, 'k');
    // Longer passwords are cut to 255 characters.
    EXPECT_EQ(packfile_password(longer.c_str()), 255);
    EXPECT_EQ(std::string(the_password), longer.substr(0, 255));
    // nullptr clears the password and returns 0.
    EXPECT_EQ(packfile_password(nullptr), 0);
    EXPECT_STREQ(the_password, "");
}

TEST_F(Packfile, StreamsOverCallerOperations)
{
    MemoryStream s;
    s.data = "vtable";
    PACKFILE *f = memory_packfile(&s);
    ASSERT_NE(f, nullptr);
    // A stream built on caller operations is not a normal file, and pack_get_userdata returns the
    // pointer it was created with.
    EXPECT_EQ(f->is_normal, 0);
    EXPECT_EQ(pack_get_userdata(f), &s);
    // Chunks cannot be opened on such a stream.
    EXPECT_EQ(pack_fopen_chunk(f, 0), nullptr);
    char buf[6];
    EXPECT_EQ(pack_fread(buf, 6, f), 6);
    EXPECT_EQ(std::string(buf, 6), "vtable");
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_TRUE(pack_feof(f));
    EXPECT_EQ(pack_fclose(f), 0);
    // Closing nullptr is accepted and returns 0.
    EXPECT_EQ(pack_fclose(nullptr), 0);
}

// ---- bad input -----------------------------------------------------------

TEST_F(Packfile, CompressedStreamsCutShortEndCleanly)
{
    // The cuts fall right after the id, inside the first groups, at half the file, and one byte
    // short of the end.
    const std::string data = sample(20000, 12);
    ASSERT_TRUE(write_with(path("full.dat"), "wp", data));
    const std::string full = test_read_file(path("full.dat"));
    for (size_t cut : std::vector<size_t>{5, 6, 7, 100, 101, full.size() / 2, full.size() - 1}) {
        test_write_file(path("cut.dat"), full.substr(0, cut));
        std::string got = read_with(path("cut.dat"), "rp");
        // A cut stream must yield a strict prefix of the data, and read_with also checks that it
        // ended without an error.
        EXPECT_LT(got.size(), data.size()) << cut;
        EXPECT_EQ(got, data.substr(0, got.size())) << cut;
    }
}

TEST_F(Packfile, ChunkSizesThatMakeNoSenseEndCleanly)
{
    struct Case {
        const char *name;
        int32_t stored, data;
        bool opens;
        size_t most; // at most this many bytes come out
    };
    // Each case writes the two size fields followed by ten body bytes into the parent.
    const std::string body = "0123456789";
    // The data size INT32_MIN is refused at open. The other cases open, but a chunk never yields
    // more than the parent's bytes allow, or what ten compressed bytes can expand to.
    const Case cases[] = {
        {"INT_MIN data size", 10, INT32_MIN, false, 0},
        {"negative stored size", -5, 10, true, 10},
        {"data larger than parent", 10, 1000000, true, 10},
        {"compressed larger than parent", 10, -1000000, true, 100},
        {"INT_MAX", INT32_MAX, INT32_MAX, true, 10},
        {"zero", 0, 0, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test_write_file(path("bad.dat"), be32(c.stored) + be32(c.data) + body);
        PACKFILE *f = pack_fopen(path("bad.dat").c_str(), "r");
        ASSERT_NE(f, nullptr);
        PACKFILE *chunk = pack_fopen_chunk(f, 0);
        EXPECT_EQ(chunk != nullptr, c.opens);
        if (chunk) {
            std::string got = drain(chunk);
            EXPECT_LE(got.size(), c.most);
            // Whatever the sizes claim, the chunk ends with feof set.
            EXPECT_TRUE(pack_feof(chunk));
            EXPECT_EQ(pack_fclose_chunk(chunk), f);
        }
        pack_fclose(f);
    }
    // Fewer than the eight header bytes are present.
    test_write_file(path("bad.dat"), "\0\0\0");
    PACKFILE *f = pack_fopen(path("bad.dat").c_str(), "r");
    EXPECT_EQ(pack_fopen_chunk(f, 0), nullptr); // sizes cut short
    pack_fclose(f);
}

TEST_F(Packfile, FileShorterThanItsSizeEndsTheStream)
{
    FaultyFile ff;
    // After the four-byte id only "short" follows, while the file reports 1000 bytes.
    ff.data = "vkr.short";
    ff.reported_size = 1000;
    ALLEGRO_FILE *file = faulty_file_open(&ff);
    PACKFILE *f = _pack_fpopen("faulty", file, "rp");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(drain(f), "short");
    EXPECT_TRUE(pack_feof(f));
    // Running out of bytes early is an end of file, not an error.
    EXPECT_FALSE(pack_ferror(f));
    pack_fclose(f);
}

TEST_F(Packfile, FailingFileMarksTheStreamFailed)
{
    FaultyFile ff;
    ff.data = "vkr." + sample(10000);
    // The read fails at byte 5000, so buffering leaves fewer than 5000 bytes delivered before the
    // error shows.
    ff.fail_at = 5000;
    PACKFILE *f = _pack_fpopen("faulty", faulty_file_open(&ff), "rp");
    ASSERT_NE(f, nullptr);
    std::string got = drain(f);
    EXPECT_LT(got.size(), 5000u);
    EXPECT_TRUE(pack_ferror(f));
    EXPECT_EQ(pack_getc(f), EOF); // keeps failing
    pack_fclose(f);

    FaultyFile fw;
    fw.fail_at = 100;
    // A compressed writer that fails at byte 100 marks the error while the data is still being
    // written, and its close reports -1.
    PACKFILE *w = _pack_fpopen("faulty", faulty_file_open(&fw), "wp");
    ASSERT_NE(w, nullptr);
    std::string data = sample(50000, 2);
    pack_fwrite(data.data(), static_cast<long>(data.size()), w);
    EXPECT_TRUE(pack_ferror(w));
    EXPECT_EQ(pack_fclose(w), -1);

    FaultyFile fs;
    fs.fail_at = 10;
    // A stored writer holds 100 bytes in its buffer, so the failure at byte 10 shows up only when
    // close flushes, returning -1.
    PACKFILE *s = _pack_fpopen("faulty", faulty_file_open(&fs), "w!");
    ASSERT_NE(s, nullptr);
    pack_fwrite(data.data(), 100, s);
    EXPECT_EQ(pack_fclose(s), -1);
}

TEST_F(Packfile, FileOfUnknownSizeDoesNotOpen)
{
    FaultyFile ff;
    ff.data = "abc";
    // A reported size of -1 means unknown, and such a file is refused even in plain "r" mode.
    ff.reported_size = -1;
    EXPECT_EQ(_pack_fpopen("faulty", faulty_file_open(&ff), "r"), nullptr);
}

} // namespace
