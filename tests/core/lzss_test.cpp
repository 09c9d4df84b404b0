// LZSS encoder and decoder: exact streams, round trips, resumption.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/lzss.h"
#include "memory_packfile.h"
#include "support/test_support.h"

namespace {

// Literal byte values go in as ints and each is cast to char, so a stream can hold zero bytes and
// values such as 0xFF exactly as listed.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Each byte becomes two upper-case hex digits, with a space between bytes: the bytes 0x06, 0xDC
// give "06 DC". Comparing these strings makes a failed EXPECT_EQ show the streams byte by byte.
std::string hex(const std::string &s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

enum class Kind { Text, Random, Zeros, Pattern };

// The generator is seeded, so a kind, size and seed always give the same bytes, which the recorded
// streams below depend on.
std::string make_data(Kind kind, size_t size, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size);
    static const char *words[] = {"avatar ", "pixel ", "face ", "palette ", "the ", "of ", "and ", "Pello\n", "deluxe, "};
    while (s.size() < size) {
        switch (kind) {
        // Whole words are appended, so the last one can overshoot the size; the resize after the
        // loop cuts it back.
        case Kind::Text: s += words[rng() % 9]; break;
        case Kind::Random: s.push_back(static_cast<char>(rng())); break;
        case Kind::Zeros: s.push_back(0); break;
        // The modulo binds tighter than the XOR, so the base byte is (index × 7) % 251; for index
        // 40 that is 280 % 251 = 29. About one position in four has a second random value XORed
        // in, and that position draws twice from the generator.
        case Kind::Pattern: s.push_back(static_cast<char>((s.size() * 7) % 251 ^ (rng() % 4 == 0 ? rng() : 0))); break;
        }
    }
    s.resize(size);
    return s;
}

struct Vector {
    const char *name;
    std::string input;
    std::string packed;
};

TEST(Lzss, EncodesTheKnownStreams)
{
    const std::vector<Vector> vectors = {
        {"twenty zeros", std::string(20, '\0'), bytes({0x06, 0xDC, 0xFF, 0x00, 0x00})},
        {"three zeros", std::string(3, '\0'), bytes({0x00, 0xDC, 0xF0})},
        {"abc four times", "abcabcabcabc", bytes({0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6})},
        {"single b", "b", bytes({0x01, 'b'})},
        {"single 0xFF", bytes({0xFF}), bytes({0x01, 0xFF})},
        {"two zeros stay literals", std::string(2, '\0'), bytes({0x03, 0x00, 0x00})},
    };
    // Each vector is checked both ways: the compressor's output must equal the listed stream, and
    // decompressing the listed stream must give back the input.
    for (const Vector &v : vectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(hex(lzss_compress(v.input)), hex(v.packed));
        EXPECT_EQ(lzss_decompress(v.packed), v.input);
    }
}

TEST(Lzss, RoundTripsDataOfManySizesAndKinds)
{
    // The sizes sit on both sides of 18 and of 4096, and each one also serves as its own seed, so
    // each size gets different data.
    const size_t sizes[] = {1, 2, 3, 17, 18, 19, 4095, 4096, 4097, 65537};
    const Kind kinds[] = {Kind::Text, Kind::Random, Kind::Zeros, Kind::Pattern};
    for (Kind kind : kinds) {
        for (size_t size : sizes) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " size " << size);
            std::string data = make_data(kind, size, static_cast<unsigned>(size));
            std::string packed = lzss_compress(data);
            ASSERT_EQ(lzss_decompress(packed), data);
            // A run of zeros must pack tightly: for size 4096 the stream must be under 512 bytes.
            if (kind == Kind::Zeros && size > 100) {
                EXPECT_LT(packed.size(), size / 8);
            }
        }
    }
}

TEST(Lzss, RoundTripsMultiMegabyteData)
{
    for (Kind kind : {Kind::Text, Kind::Random}) {
        // Just over three mebibytes, so the stream has to be longer than any buffer of a few
        // kilobytes. Text must pack to under half its size; random data only has to survive the
        // round trip.
        std::string data = make_data(kind, 3 * 1024 * 1024 + 7, 99);
        std::string packed = lzss_compress(data);
        ASSERT_EQ(lzss_decompress(packed), data);
        if (kind == Kind::Text) {
            EXPECT_LT(packed.size(), data.size() / 2);
        }
    }
}

// A mixture that reaches every path of the match finder: words, noise,
// runs of one byte, short periods and copies of earlier stretches from
// inside and from beyond the window.
std::string make_mixture(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    static const char *words[] = {"avatar ", "pixel ", "face ", "palette ", "the ", "of ", "and ", "Pello\n"};
    std::string s;
    while (s.size() < size) {
        // Each chunk adds 1 to 400 bytes. The default branch takes two of the six choices (4 and
        // 5), so copies are twice as common as any other kind of chunk.
        const size_t n = 1 + rng() % 400;
        switch (rng() % 6) {
        case 0:
            // Words are added until at least n bytes are in, so this chunk can overrun n by part
            // of a word.
            for (size_t end = s.size() + n; s.size() < end;)
                s += words[rng() % 8];
            break;
        case 1:
            for (size_t k = 0; k < n; k++)
                s.push_back(static_cast<char>(rng()));
            break;
        case 2:
            // One time in three the run is of zeros; otherwise it is of one random byte.
            s.append(n, static_cast<char>(rng() % 3 == 0 ? 0 : rng()));
            break;
        case 3: {
            const size_t period = 2 + rng() % 19;
            std::string unit;
            for (size_t k = 0; k < period; k++)
                unit.push_back(static_cast<char>(rng() % 4));
            for (size_t k = 0; k < n; k++)
                s.push_back(unit[k % period]);
            break;
        }
        default:
            if (!s.empty()) {
                // The copy starts 1 to 6000 bytes back, limited by what exists: with 10 bytes so
                // far, from lies between 0 and 9.
                const size_t from = s.size() - 1 - rng() % std::min<size_t>(s.size(), 6000);
                for (size_t k = 0; k < n; k++)
                    s.push_back(s[from + k % (s.size() - from)]);
            }
            break;
        }
    }
    s.resize(size);
    return s;
}

// A 64-bit FNV-1a hash lets a long stream be pinned by its length and hash instead of being stored
// in the test.
uint64_t fnv1a(const std::string &s)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The match finder decides the bytes: any change in which match it picks
// changes the stream even when the round trip still works. These streams
// were recorded from the plain tree walk; a faster encoder must reproduce
// them exactly.
TEST(Lzss, EncodesRecordedStreamsExactly)
{
    struct Case {
        const char *name;
        std::string input;
        size_t packed_size;
        uint64_t packed_hash;
    };
    // Each case fixes the exact packed length and hash. Any change to make_data, make_mixture or a
    // seed changes the input, and these numbers must then be recorded again.
    const Case cases[] = {
        {"mixture", make_mixture(300000, 5), 96036, 0x6db743dc36add485ull},
        {"text", make_data(Kind::Text, 200000, 11), 29696, 0xd35251c7d94872f3ull},
        {"random", make_data(Kind::Random, 100000, 12), 112470, 0x89e9b2ed2b41b3e9ull},
        {"pattern", make_data(Kind::Pattern, 100000, 13), 65891, 0xe08951cd5e3d2666ull},
        {"zeros", make_data(Kind::Zeros, 50000, 14), 5904, 0x1851a8e1e24d46b8ull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string packed = lzss_compress(c.input);
        EXPECT_EQ(packed.size(), c.packed_size);
        EXPECT_EQ(fnv1a(packed), c.packed_hash);
        EXPECT_EQ(lzss_decompress(packed), c.input);
    }
}

// Feeds the input in pieces of the given sizes (cycled), the last with last set.
std::string compress_in_pieces(const std::string &data, const std::vector<int> &pieces)
{
    // One pack state is carried across every call. Only the call that reaches the end of the data
    // passes last, and after it the state must be back at 0.
    MemoryStream out;
    PACKFILE *f = memory_packfile(&out);
    LZSS_PACK_STATE *state = create_lzss_pack_data();
    size_t at = 0;
    for (size_t i = 0; at < data.size(); i++) {
        // Piece sizes cycle and the final one is clamped to what is left: 5 bytes in pieces of {2}
        // are written as 2, 2 and 1, with last set on the third.
        int n = std::min<int>(pieces[i % pieces.size()], static_cast<int>(data.size() - at));
        bool last = at + static_cast<size_t>(n) == data.size();
        EXPECT_EQ(lzss_write(f, state, n, reinterpret_cast<const unsigned char *>(data.data() + at), last), 0);
        at += static_cast<size_t>(n);
    }
    EXPECT_EQ(state->state, 0);
    free_lzss_pack_data(state);
    pack_fclose(f);
    return out.data;
}

TEST(Lzss, OutputDoesNotDependOnHowInputIsDivided)
{
    // Single bytes, sizes on both sides of 18 and 4096, and an irregular cycle of sizes; every
    // split must give the same bytes as compressing in one call.
    const std::vector<std::vector<int>> splits = {{1}, {2}, {17}, {18}, {19}, {3, 1, 4, 1, 5, 9, 2, 6}, {4095}, {4096}};
    for (Kind kind : {Kind::Text, Kind::Random, Kind::Zeros, Kind::Pattern}) {
        for (size_t size : {1u, 5u, 18u, 19u, 40u, 9000u}) {
            std::string data = make_data(kind, size, 7);
            std::string whole = lzss_compress(data);
            for (const auto &split : splits) {
                SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " size " << size
                                                << " first piece " << split[0]);
                // Comparing hex renderings shows where a piecewise stream first differs from the
                // whole one.
                EXPECT_EQ(hex(compress_in_pieces(data, split)), hex(whole));
            }
        }
    }
}

TEST(Lzss, DecodesOneBytePerCallAcrossLiteralsAndMatches)
{
    MemoryStream in;
    in.data = bytes({0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6});
    PACKFILE *f = memory_packfile(&in);
    LZSS_UNPACK_STATE *state = create_lzss_unpack_data();
    std::string out;
    std::vector<bool> incomplete;
    unsigned char c;
    // Reading one byte per call forces the decoder to stop and resume inside the match. After the
    // three literals nothing is pending; from the fourth byte to the eleventh the match is still
    // unfinished.
    while (lzss_read(f, state, 1, &c) == 1) {
        out.push_back(static_cast<char>(c));
        incomplete.push_back(_al_lzss_incomplete_state(state) != 0);
    }
    EXPECT_EQ(out, "abcabcabcabc");
    ASSERT_EQ(incomplete.size(), 12u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_FALSE(incomplete[i]) << "literal " << i;
    for (size_t i = 3; i < 11; i++)
        EXPECT_TRUE(incomplete[i]) << "inside the match at " << i;
    // After the twelfth byte and the read that found the end, the match is complete and the state
    // is back at 0.
    EXPECT_FALSE(_al_lzss_incomplete_state(state));
    EXPECT_EQ(state->state, 0);
    free_lzss_unpack_data(state);
    pack_fclose(f);
}

TEST(Lzss, DecodingInSmallPiecesMatchesDecodingAtOnce)
{
    std::string data = make_data(Kind::Text, 20000, 3) + make_data(Kind::Random, 3000, 4);
    std::string packed = lzss_compress(data);
    for (int piece : {1, 2, 3, 17, 18, 19, 4096}) {
        MemoryStream in;
        in.data = packed;
        PACKFILE *f = memory_packfile(&in);
        LZSS_UNPACK_STATE *state = create_lzss_unpack_data();
        std::string out;
        std::vector<unsigned char> block(static_cast<size_t>(piece));
        int n;
        while ((n = lzss_read(f, state, piece, block.data())) > 0)
            out.append(reinterpret_cast<char *>(block.data()), static_cast<size_t>(n));
        EXPECT_EQ(out, data) << "piece " << piece;
        free_lzss_unpack_data(state);
        pack_fclose(f);
    }
}

// A cut that leaves only part of the next item yields just what came before it: cut at 5, the
// output is "abc", the same as cut at 4.
TEST(Lzss, TruncatedStreamsStopAtTheLastCompleteItem)
{
    const std::string packed = bytes({0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6});
    const std::vector<std::pair<size_t, std::string>> cuts = {
        {0, ""}, {1, ""}, {2, "a"}, {4, "abc"}, {5, "abc"}, {6, "abcabcabcabc"},
    };
    for (const auto &cut : cuts)
        EXPECT_EQ(lzss_decompress(packed.substr(0, cut.first)), cut.second) << "cut at " << cut.first;
}

TEST(Lzss, ReadOfNothingLeavesTheBufferAlone)
{
    MemoryStream in;
    in.data = bytes({0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6});
    PACKFILE *f = memory_packfile(&in);
    LZSS_UNPACK_STATE *state = create_lzss_unpack_data();
    unsigned char out[4] = {9, 9, 9, 9};
    ASSERT_EQ(lzss_read(f, state, 4, out), 4); // stops inside the match
    ASSERT_TRUE(_al_lzss_incomplete_state(state));
    // A read of zero bytes must write nothing into the buffer and must leave the match that is
    // still pending in place.
    unsigned char guard = 0x5A;
    EXPECT_EQ(lzss_read(f, state, 0, &guard), 0);
    EXPECT_EQ(guard, 0x5A);
    EXPECT_TRUE(_al_lzss_incomplete_state(state));
    free_lzss_unpack_data(state);
    pack_fclose(f);
}

TEST(Lzss, WriteErrorsAreReported)
{
    std::string data = make_data(Kind::Random, 500, 5);
    MemoryStream out;
    // With the stream set to fail after 20 bytes, a single write of 500 random bytes must return
    // -1, and the pack state must still be back at 0.
    out.fail_after = 20;
    PACKFILE *f = memory_packfile(&out);
    LZSS_PACK_STATE *state = create_lzss_pack_data();
    EXPECT_EQ(lzss_write(f, state, static_cast<int>(data.size()),
                         reinterpret_cast<const unsigned char *>(data.data()), 1),
              -1);
    EXPECT_EQ(state->state, 0);
    free_lzss_pack_data(state);
    pack_fclose(f);
}

TEST(Lzss, AStateCarriesOnToTheNextStream)
{
    // Both sides keep their windows between streams, so a second stream on the
    // same pair of states decodes to what was written.
    MemoryStream out;
    PACKFILE *w = memory_packfile(&out);
    LZSS_PACK_STATE *pack = create_lzss_pack_data();
    std::string first = make_data(Kind::Text, 5000, 1), second = make_data(Kind::Text, 3000, 2);
    lzss_write(w, pack, static_cast<int>(first.size()), reinterpret_cast<const unsigned char *>(first.data()), 1);
    // The byte count after the first write marks where the first stream ends, so each stream can
    // be decoded from its own packfile.
    size_t split = out.data.size();
    lzss_write(w, pack, static_cast<int>(second.size()), reinterpret_cast<const unsigned char *>(second.data()), 1);
    free_lzss_pack_data(pack);
    pack_fclose(w);

    // The same unpack state decodes both parts in turn; a fresh state for the second part would
    // lack the window the encoder kept.
    LZSS_UNPACK_STATE *unpack = create_lzss_unpack_data();
    for (const auto &part : {std::make_pair(out.data.substr(0, split), first),
                             std::make_pair(out.data.substr(split), second)}) {
        MemoryStream in;
        in.data = part.first;
        PACKFILE *r = memory_packfile(&in);
        // The buffer has 10 bytes to spare, so a decode that produced too much would show as a
        // wrong length rather than be cut off.
        std::string got(part.second.size() + 10, '\0');
        int n = lzss_read(r, unpack, static_cast<int>(got.size()), reinterpret_cast<unsigned char *>(&got[0]));
        got.resize(static_cast<size_t>(n));
        EXPECT_EQ(got, part.second);
        pack_fclose(r);
    }
    free_lzss_unpack_data(unpack);
}

// Both windows must start as all zeros, just as the states must start at 0.
TEST(Lzss, NewStatesStartEmpty)
{
    LZSS_PACK_STATE *pack = create_lzss_pack_data();
    LZSS_UNPACK_STATE *unpack = create_lzss_unpack_data();
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(unpack, nullptr);
    EXPECT_EQ(pack->state, 0);
    EXPECT_EQ(unpack->state, 0);
    for (unsigned char c : pack->window)
        ASSERT_EQ(c, 0);
    for (unsigned char c : unpack->window)
        ASSERT_EQ(c, 0);
    free_lzss_pack_data(pack);
    free_lzss_unpack_data(unpack);
}


// Decodes a stream held in a file, read through a buffered packfile (whose
// bytes the decoder takes from the buffer directly), in pieces of the given size.
std::string decode_from_file(const std::string &path, int piece)
{
    PACKFILE *f = pack_fopen(path.c_str(), "r");
    // A marker string instead of the decoded text, so a file that cannot be opened fails the
    // comparison rather than the test crashing.
    if (!f)
        return "(cannot open)";
    LZSS_UNPACK_STATE *state = create_lzss_unpack_data();
    std::string out;
    std::vector<unsigned char> block(static_cast<size_t>(piece));
    int n;
    while ((n = lzss_read(f, state, piece, block.data())) > 0)
        out.append(reinterpret_cast<char *>(block.data()), static_cast<size_t>(n));
    // Every byte was counted, plus the calls that met the end (at most two).
    const int32_t size = static_cast<int32_t>(test_read_file(path).size());
    EXPECT_GE(f->position, size);
    EXPECT_LE(f->position, size + 2);
    EXPECT_TRUE(pack_feof(f));
    free_lzss_unpack_data(state);
    pack_fclose(f);
    return out;
}

TEST(Lzss, DecodesFromBufferedStreamsAsFromAnyOther)
{
    const std::string dir = test_make_temp_dir("lzss");
    const std::string data = make_data(Kind::Text, 30000, 8) + make_data(Kind::Random, 5000, 9) +
                             make_data(Kind::Zeros, 5000) + make_data(Kind::Pattern, 9000, 10);
    const std::string packed = lzss_compress(data);
    // Cuts cover the whole stream, one byte short, half, and three small lengths. The expected
    // text for each cut comes from decoding the same bytes in memory, so a buffered file must give
    // exactly what any other stream gives.
    for (size_t cut : {packed.size(), packed.size() - 1, packed.size() / 2, size_t(4097), size_t(17), size_t(3)}) {
        const std::string part = packed.substr(0, cut);
        const std::string expected = lzss_decompress(part);
        ASSERT_TRUE(test_write_file(dir + "/stream.lz", part));
        // Piece sizes include single bytes, sizes around 145, and 100000, which is more than the
        // whole decoded data and so takes it in one call.
        for (int piece : {1, 17, 144, 145, 146, 4096, 100000}) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << " piece " << piece);
            EXPECT_EQ(decode_from_file(dir + "/stream.lz", piece), expected);
        }
    }
}

} // namespace
