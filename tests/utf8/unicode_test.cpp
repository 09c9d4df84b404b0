// The text layer: decoding, encoding, character-indexed editing, copies,
// conversion, search, tokens and numbers.
#include "utf8/unicode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The lead byte 0xC3 announces a two-byte sequence, but 0x28 lacks the 10xxxxxx continuation
// pattern. The decoder therefore returns '^' and moves the cursor by one byte only. '(' is then
// read as a character of its own, and the terminator follows it.
TEST(Utf8Decode, BrokenSequenceReadsCaretAndLeavesCursorOnOffendingByte)
{
    char s[] = "\xC3\x28";
    char *p = s;
    EXPECT_EQ('^', ugetx(&p));
    EXPECT_EQ(s + 1, p);
    EXPECT_EQ('(', ugetx(&p));
    EXPECT_EQ(0, ugetx(&p));
}

TEST(Utf8Decode, StrayContinuationBytesReadAsLowSevenBits)
{
    // A continuation byte with no lead byte keeps its low seven bits: 0xBF & 0x7F = 0x3F and 0x81
    // & 0x7F = 0x01.
    EXPECT_EQ(0x3F, ugetc("\xBF"));
    EXPECT_EQ(0x01, ugetc("\x81"));
    // Only the zero byte ends a string: a byte whose low bits are 0 is no
    // terminator.
    EXPECT_EQ('^', ugetc("\x80"));
    // The stray 0x80 counts as one character before the three letters, so the length is 4 and not
    // 0.
    EXPECT_EQ(4, ustrlen("\x80" "abc"));
}

// Where a string ends: at its first zero byte, for every function of the
// layer, whatever the bytes before it. Each string is copied into a buffer
// of exactly its own size, so reading or moving past the terminator is an
// overrun the address sanitizer reports.
TEST(Utf8StringEnd, EveryFunctionStopsAtTheZeroByteOnly)
{
    struct Case {
        const char *name;
        std::string bytes; // without the terminator
        int length;        // characters
    } cases[] = {
        {"stray 0x80", "\x80", 1},
        {"0x80 first", "\x80" "abc", 4},
        {"overlong zero pair", std::string("\xC0\x80" "ab"), 3},
        {"overlong zero triple", std::string("\xE0\x80\x80" "x"), 2},
        {"cut pair at the end", "ab\xC3", 3},
        {"cut triple at the end", "ab\xE2\x82", 3},
        {"lone 0xFF at the end", "word \xFF", 6},
        {"0xFF then continuations", "\xFF\x80\x80", 1},
        {"broken then ASCII", "\xC3(", 2},
        {"zero byte in the middle", std::string("ab\0cd", 5), 2},
        {"euro signs", "\xE2\x82\xAC\xE2\x82\xAC", 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // strlen stops at the first zero byte. For the case with a zero in the middle, bytes is
        // therefore 2, and the heap copy holds only "ab" and its terminator.
        const size_t bytes = std::strlen(k.bytes.c_str());
        std::vector<char> heap(k.bytes.c_str(), k.bytes.c_str() + bytes + 1);
        char *s = heap.data();
        EXPECT_EQ(k.length, ustrlen(s));
        EXPECT_EQ(static_cast<int>(bytes), ustrsize(s));
        EXPECT_EQ(static_cast<int>(bytes) + 1, ustrsizez(s));
        // Any index equal to or beyond the character count lands on the terminator, so both
        // offsets give the byte size.
        EXPECT_EQ(static_cast<int>(bytes), uoffset(s, k.length));
        EXPECT_EQ(static_cast<int>(bytes), uoffset(s, k.length + 5));
        int steps = 0, by_width = 0;
        // Stepping by uwidth must visit exactly as many characters as ustrlen counts and cover
        // exactly the bytes. For "ab\xC3", the cut pair spans one byte, giving 3 steps over 3
        // bytes.
        for (const char *p = s; *p; p += uwidth(p), steps++)
            by_width += uwidth(p);
        EXPECT_EQ(k.length, steps);
        EXPECT_EQ(static_cast<int>(bytes), by_width);
        int read = 0;
        // ugetxc returns 0 only at the terminator, so this loop counts characters the same way
        // ustrlen does.
        for (const char *p = s; ugetxc(&p) != 0;)
            read++;
        EXPECT_EQ(k.length, read);
        // Each index before the end reads a non-zero character, and the index equal to the length
        // reads the terminator.
        for (int i = 0; i < k.length; i++)
            EXPECT_NE(0, ugetat(s, i)) << "character " << i;
        EXPECT_EQ(0, ugetat(s, k.length));

        // Insertion moves the bytes up to the zero byte and no further: a
        // buffer with room for one more character is enough.
        std::vector<char> grown(bytes + 1 + 4, 'Z');
        std::memcpy(grown.data(), s, bytes + 1);
        // 0x10348 has 17 significant bits and so takes four bytes. Inserting at the end index
        // moves only the terminator, from bytes to bytes + 4, which is the last slot of grown.
        EXPECT_EQ(4, uinsert(grown.data(), k.length, 0x10348));
        EXPECT_EQ(k.length + 1, ustrlen(grown.data()));
        EXPECT_EQ(0, grown[bytes + 4]);
        // Removal and replacement stay inside the string too.
        EXPECT_EQ(-4, uremove(grown.data(), k.length));
        // The inserted character sat at index length, so removing it returned -4 and the
        // terminator is back at bytes.
        EXPECT_EQ(0, grown[bytes]);
        if (k.length > 0) {
            std::vector<char> copy = heap;
            int before = ustrsize(copy.data());
            // Replacing the last character with 'x' changes the size by 1 minus that character's
            // old span. For "\xFF\x80\x80" the span is 3, so the change is -2.
            int change = usetat(copy.data(), k.length - 1, 'x');
            EXPECT_EQ(before + change, ustrsize(copy.data()));
            EXPECT_EQ('x', ugetat(copy.data(), k.length - 1));
            std::vector<char> less = heap;
            // Every character spans at least one byte, so removing the first one always shortens
            // the string.
            uremove(less.data(), 0);
            EXPECT_LT(ustrsize(less.data()), static_cast<int>(bytes));
        }
    }
}

// E2 announces three bytes, but at s + 1 only 0x82 follows before the terminator. The decoder
// returns '^' after two bytes and leaves the cursor on the zero byte.
TEST(Utf8Decode, TruncatedSequenceStopsAtTheTerminator)
{
    char s[] = "a\xE2\x82";
    char *p = s + 1;
    EXPECT_EQ('^', ugetx(&p));
    EXPECT_EQ(s + 3, p);
    EXPECT_EQ(0, ugetx(&p));
    EXPECT_EQ(2, ustrlen(s));
}

TEST(Utf8Encode, WidthsAtTheBoundaries)
{
    // Widths follow the significant bits of the value: up to 7 bits take one byte, up to 11 two,
    // 16 three, 21 four, 26 five, and more six. Negative values take one byte.
    struct Case {
        int c;
        int width;
    } cases[] = {{0, 1},       {0x7F, 1},     {-5, 1},        {0x80, 2},       {0x7FF, 2},
                 {0x800, 3},   {0xFFFF, 3},   {0x10000, 4},   {0x10FFFF, 4},   {0x1FFFFF, 4},
                 {0x200000, 5}, {0x3FFFFFF, 5}, {0x4000000, 6}, {0x7FFFFFFF, 6}};
    for (const Case &k : cases) {
        char buf[8] = {};
        EXPECT_EQ(k.width, usetc(buf, k.c)) << std::hex << k.c;
        EXPECT_EQ(k.width, ucwidth(k.c)) << std::hex << k.c;
        // Negative values are checked only for width, because usetc stores just their low byte.
        if (k.c >= 0) {
            EXPECT_EQ(k.c, ugetc(buf)) << std::hex << k.c;
            EXPECT_EQ(k.width, uwidth(buf)) << std::hex << k.c;
        }
    }
    char buf[4] = {};
    // 0xE9 splits into a continuation byte 0x80 | 0x29 = 0xA9 and a remainder of 3, which the
    // two-byte lead 0xC0 carries as 0xC3.
    usetc(buf, 0xE9);
    EXPECT_STREQ("\xC3\xA9", buf);
    // -1 is one byte wide and keeps its low eight bits, giving 0xFF.
    usetc(buf, -1);
    EXPECT_EQ('\xFF', buf[0]);
}

TEST(Utf8Index, OffsetsCountCharactersFromEitherEnd)
{
    const char *s = "h\xC3\xA9llo";
    EXPECT_EQ(5, ustrlen(s));
    EXPECT_EQ(6, ustrsize(s));
    EXPECT_EQ(7, ustrsizez(s));
    // -1 counts from the end: -1 + 5 = 4 characters. Stepping over 'h', the two-byte 0xE9 and two
    // 'l' gives byte offset 5.
    EXPECT_EQ(5, uoffset(s, -1));
    EXPECT_EQ(ustrsize(s), uoffset(s, 99));
    // -99 + 5 is still negative, so no character is stepped over and the offset is 0.
    EXPECT_EQ(0, uoffset(s, -99));
    EXPECT_EQ(3, uoffset(s, 2));
    EXPECT_EQ(0xE9, ugetat(s, 1));
    EXPECT_EQ('o', ugetat(s, -1));
}

TEST(Utf8Index, InsertRemoveAndReplaceMoveTheRest)
{
    char s[32] = "h\xC3\xA9llo";
    // Index 99 resolves to the terminator, so '!' is appended.
    EXPECT_EQ(1, uinsert(s, 99, '!'));
    EXPECT_STREQ("h\xC3\xA9llo!", s);
    // Removing the two-byte 0xE9 returns the negative byte count, -2.
    EXPECT_EQ(-2, uremove(s, 1));
    EXPECT_STREQ("hllo!", s);
    EXPECT_EQ(3, uinsert(s, 0, 0x20AC));
    EXPECT_STREQ("\xE2\x82\xAChllo!", s);
    // The three-byte 0x20AC gives way to a one-byte 'E', so the size changes by 1 - 3 = -2.
    EXPECT_EQ(-2, usetat(s, 0, 'E'));
    EXPECT_STREQ("Ehllo!", s);
    // A one-byte 'h' gives way to the two-byte 0xE9, a change of +1. The next call swaps two equal
    // widths and reports 0.
    EXPECT_EQ(1, usetat(s, 1, 0xE9));
    EXPECT_STREQ("E\xC3\xA9llo!", s);
    EXPECT_EQ(0, usetat(s, 1, 0xE8));
    EXPECT_STREQ("E\xC3\xA8llo!", s);
}

TEST(Utf8Index, EditingAtTheEndLeavesTheTerminatorAlone)
{
    char s[8] = "ab";
    // Indexes at or past the end resolve to the terminator, which removal and replacement leave in
    // place while reporting 0.
    EXPECT_EQ(0, uremove(s, 2));
    EXPECT_EQ(0, uremove(s, 50));
    EXPECT_EQ(0, usetat(s, 2, 'x'));
    EXPECT_STREQ("ab", s);
}

TEST(Utf8Index, RemovingABrokenLeadByteNeverReadsPastTheTerminator)
{
    // 0xFF announces eight bytes; only the byte itself is there.
    char *s = static_cast<char *>(std::malloc(3));
    std::memcpy(s, "a\xFF", 3);
    // 0xFF has eight leading ones, but the byte after it is the terminator. Its span is therefore
    // one byte, and only that byte is removed.
    EXPECT_EQ(-1, uremove(s, 1));
    EXPECT_STREQ("a", s);
    // 0xF0 announces four bytes, but 'z' is no continuation byte, so only the lead byte is
    // replaced and 'z' stays.
    std::memcpy(s, "\xF0z", 3);
    EXPECT_EQ(0, usetat(s, 0, 'q'));
    EXPECT_STREQ("qz", s);
    std::free(s);
}

TEST(Utf8Copy, BoundedCopiesNeverSplitACharacter)
{
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    // Size 3 leaves 2 bytes after reserving the terminator. 'a' takes 1, and the two-byte 0xE9
    // would need 2 of the remaining 1, so it is dropped whole.
    ustrzcpy(buf, 3, "a\xC3\xA9");
    EXPECT_STREQ("a", buf);
    ustrzcpy(buf, 4, "a\xC3\xA9");
    EXPECT_STREQ("a\xC3\xA9", buf);
    // Size 1 holds only the terminator.
    ustrzcpy(buf, 1, "abc");
    EXPECT_STREQ("", buf);

    ustrzcpy(buf, sizeof buf, "ab");
    // The existing "ab" leaves 5 - 2 = 3 bytes, one of them reserved. 'c' fits, but the two-byte
    // character does not, and it ends the copy.
    ustrzcat(buf, 5, "c\xC3\xA9x");
    EXPECT_STREQ("abc", buf);
    ustrzcpy(buf, sizeof buf, "ab");
    ustrzcat(buf, sizeof buf, "c\xC3\xA9");
    EXPECT_STREQ("abc\xC3\xA9", buf);
}

TEST(Utf8Copy, CountedCopiesPadAndTerminate)
{
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // Room is 8 - 1 = 7. Two characters are copied and n is reached, so no padding follows, just
    // the terminator at index 2.
    ustrzncpy(buf, sizeof buf, "abcdef", 2);
    EXPECT_STREQ("ab", buf);
    EXPECT_EQ('\0', buf[2]);

    std::memset(buf, 'X', sizeof buf);
    // After "ab", three zero bytes pad up to n = 5 characters, and the terminator goes at index 5,
    // leaving index 6 untouched.
    ustrzncpy(buf, sizeof buf, "ab", 5);
    EXPECT_EQ(0, std::memcmp("ab\0\0\0\0", buf, 6)) << "zero bytes up to n characters";
    EXPECT_EQ('X', buf[6]);

    std::memset(buf, 'X', sizeof buf);
    // A room of 3 takes "abc". With no room left, neither padding nor more characters follow, only
    // the terminator at index 3.
    ustrzncpy(buf, 4, "abcdef", 10);
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ('X', buf[4]);

    std::memset(buf, 'X', sizeof buf);
    // INT_MAX as size turns termination off, so only the two counted characters are written.
    ustrzncpy(buf, INT_MAX, "abc", 2);
    EXPECT_EQ('a', buf[0]);
    EXPECT_EQ('b', buf[1]);
    EXPECT_EQ('X', buf[2]) << "no terminator with the unbounded size";

    char cat[8] = "ab";
    // Room is 8 - 2 - 1 = 5, and n = 3 limits the copy to "cde".
    ustrzncat(cat, sizeof cat, "cdefghij", 3);
    EXPECT_STREQ("abcde", cat);
    // Room is now 8 - 5 - 1 = 2, so only "xy" of the nine allowed characters fits.
    ustrzncat(cat, sizeof cat, "xyz", 9);
    EXPECT_STREQ("abcdexy", cat);
    // The existing seven bytes exceed the size of 3, so the room is negative and the function
    // returns at once.
    ustrzncat(cat, 3, "q", 1);
    EXPECT_STREQ("abcdexy", cat) << "no room: nothing written";
}

TEST(Utf8Copy, DuplicateUsesTheGivenAllocator)
{
    char *copy = _ustrdup("h\xC3\xA9", std::malloc);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("h\xC3\xA9", copy);
    std::free(copy);
    // A failing allocator makes the duplicate null instead of a copy.
    EXPECT_EQ(nullptr, _ustrdup("x", [](size_t) -> void * { return nullptr; }));
}

TEST(Uconvert, NoConversionReturnsTheSourceItself)
{
    const char *s = "abc";
    char buf[8];
    // ASCII and UTF-8 share the bytes below 0x80, so "abc" needs no conversion and the source
    // pointer itself comes back. With U_CURRENT standing for UTF-8, the same holds even without a
    // buffer.
    EXPECT_EQ(s, uconvert(s, U_ASCII, buf, U_UTF8, sizeof buf));
    EXPECT_EQ(s, uconvert(s, U_CURRENT, nullptr, U_UTF8, 0));
    EXPECT_EQ(0, need_uconvert("abc", U_UTF8, U_ASCII));
    EXPECT_EQ(1, need_uconvert("ab\xE9", U_ASCII, U_UTF8));
    EXPECT_EQ(1, need_uconvert("abc", U_UTF8, U_UNICODE));
    // Once U_CURRENT is resolved, both formats are the same, so the high byte does not matter.
    EXPECT_EQ(0, need_uconvert("\xFF", U_CURRENT, U_UTF8));
}

TEST(Uconvert, ConvertsBetweenFormats)
{
    char buf[32];
    // The ASCII byte 0xE9 is read as character 0xE9, which UTF-8 writes in two bytes.
    EXPECT_STREQ("a\xC3\xA9", uconvert("a\xE9", U_ASCII, buf, U_UTF8, sizeof buf));
    // Through the code page, 0xE9 is expected to become 'e', and 0x20AC, found nowhere, becomes
    // '^'.
    EXPECT_STREQ("e^", uconvert("\xC3\xA9\xE2\x82\xAC", U_UTF8, buf, U_ASCII_CP, sizeof buf));
    // 0x20AC is above 255, which the ASCII format does not accept, so it is replaced by '^'.
    EXPECT_STREQ("a^", uconvert("a\xE2\x82\xAC", U_UTF8, buf, U_ASCII, sizeof buf));

    // The 16-bit format writes one two-byte unit per character in host byte order, ending with a
    // zero unit.
    uconvert("A\xC3\xA9", U_UTF8, buf, U_UNICODE, sizeof buf);
    unsigned short units[3];
    std::memcpy(units, buf, sizeof units);
    EXPECT_EQ(0x41, units[0]);
    EXPECT_EQ(0xE9, units[1]);
    EXPECT_EQ(0, units[2]);
    // The conversion back is written to the second half of buf, away from the units being read.
    EXPECT_STREQ("A\xC3\xA9", uconvert(buf, U_UNICODE, buf + 16, U_UTF8, 16));

    // The size is the sum of output widths plus the terminator. In UTF-8 that is 1 + 2 + 1 = 4
    // bytes; in the 16-bit format it is 2 units of 2 bytes plus a 2-byte terminator, 6.
    EXPECT_EQ(4, uconvert_size("a\xC3\xA9", U_UTF8, U_UTF8));
    EXPECT_EQ(6, uconvert_size("a\xC3\xA9", U_UTF8, U_UNICODE));
    // An unknown format id gives size 0 and maximum width 0.
    EXPECT_EQ(0, uconvert_size("a", U_UTF8, U_ID('N', 'O', 'N', 'E')));
    EXPECT_EQ(4, uwidth_max(U_UTF8));
    EXPECT_EQ(0, uwidth_max(U_ID('N', 'O', 'N', 'E')));
    EXPECT_EQ(U_UTF8, get_uformat());
}

TEST(Uconvert, CharacterThatDoesNotFitEndsTheConversionWhole)
{
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    // Size 4 minus the terminator leaves 3. 'a' takes 1 and the first 0xE9 takes 2; the second
    // would go below zero and ends the conversion.
    do_uconvert("a\xE9\xE9", U_ASCII, buf, U_UTF8, 4);
    EXPECT_STREQ("a\xC3\xA9", buf);
    do_uconvert("a\xE9", U_ASCII, buf, U_UTF8, 2);
    EXPECT_STREQ("a", buf);
    // Size 3 leaves 2 after the terminator. 'a' fits, but the three-byte 0x20AC does not.
    do_uconvert("a\xE2\x82\xAC", U_UTF8, buf, U_UTF8, 3);
    EXPECT_STREQ("a", buf);
}

TEST(Uconvert, CodePageTablesAndExtras)
{
    // Telling rows of the default extras.
    struct Case {
        int c;
        char ascii;
    } cases[] = {{0xA1, '!'}, {0xA2, 'c'}, {0xA3, '#'}, {0xB5, 'u'}, {0xBF, '?'}, {0xC0, 'A'},
                 {0xC6, 'A'}, {0xC7, 'C'}, {0xD7, 'X'}, {0xD8, '0'}, {0xDE, 'P'}, {0xDF, 'S'},
                 {0xE6, 'a'}, {0xF0, 'o'}, {0xFE, 'p'}, {0xFF, 'y'}, {0x100, 'A'}, {0x101, 'a'},
                 {0x130, 'I'}, {0x131, 'i'}, {0x138, 'K'}, {0x149, 'n'}, {0x178, 'y'}, {0x17D, 'Z'},
                 {0x17E, 'z'}, {0xF7, '^'}, {0x132, '^'}, {0x153, '^'}, {0x17F, '^'}, {0xA4, '^'}};
    for (const Case &k : cases) {
        char in[8] = {};
        char out[8] = {};
        usetc(in, k.c);
        do_uconvert(in, U_UTF8, out, U_ASCII_CP, sizeof out);
        // The default table maps only 0-127 to themselves, so each character here is settled by
        // the extras list or falls back to '^'.
        EXPECT_EQ(k.ascii, out[0]) << std::hex << k.c;
    }

    // A custom code page: byte 0x80 is the euro sign.
    static unsigned short table[256];
    // Every byte from 128 up maps to 0x20AC. Encoding searches the table from index 0, so the euro
    // sign encodes as its first match, 0x80.
    for (int i = 0; i < 256; i++)
        table[i] = static_cast<unsigned short>(i < 128 ? i : 0x20AC);
    // The extras are pairs of character and byte, ended by a zero character; here 0xE9 encodes as
    // 'e'.
    static const unsigned short extras[] = {0x00E9, 'e', 0};
    set_ucodepage(table, extras);
    char buf[16];
    EXPECT_STREQ("\xE2\x82\xAC", uconvert("\x80", U_ASCII_CP, buf, U_UTF8, sizeof buf));
    // 0xE8 is in neither the table nor the extras, so it becomes '^'.
    EXPECT_STREQ("\x80" "e^", uconvert("\xE2\x82\xAC\xC3\xA9\xC3\xA8", U_UTF8, buf, U_ASCII_CP, sizeof buf));
    // Without extras, 0xE9 is no longer found either.
    set_ucodepage(table, nullptr);
    EXPECT_STREQ("^", uconvert("\xC3\xA9", U_UTF8, buf, U_ASCII_CP, sizeof buf));

    // Back to the defaults: 128-255 read as '^'.
    unsigned short defaults[256];
    // With this table, byte 0xC0 reads back as '^'.
    for (int i = 0; i < 256; i++)
        defaults[i] = static_cast<unsigned short>(i < 128 ? i : '^');
    set_ucodepage(defaults, nullptr);
    EXPECT_STREQ("a^", uconvert("a\xC0", U_ASCII_CP, buf, U_UTF8, sizeof buf));
}

namespace {
// These functions define a format of one byte per character, read in upper case, that accepts
// values below 128.
int upper_getc(const char *s) { return std::toupper(static_cast<unsigned char>(*s)); }
int upper_getx(char **s) { return std::toupper(static_cast<unsigned char>(*(*s)++)); }
int upper_setc(char *s, int c)
{
    *s = static_cast<char>(c);
    return 1;
}
int one_width(const char *) { return 1; }
int one_cwidth(int) { return 1; }
int ascii_ok(int c) { return c < 128; }
} // namespace

TEST(Uconvert, RegisteredFormatTakesAFreeSlot)
{
    const int shout = U_ID('S', 'H', 'T', '!');
    // Before registration, the id matches no slot.
    EXPECT_EQ(0, uwidth_max(shout));
    // The id is new, so it takes the first slot whose id is 0.
    register_uformat(shout, upper_getc, upper_getx, upper_setc, one_width, one_cwidth, ascii_ok, 1);
    EXPECT_EQ(1, uwidth_max(shout));
    char buf[16];
    // A registered format never counts as a simple pair, so conversion always runs. The bytes are
    // read through upper_getx and come out in capitals.
    EXPECT_STREQ("HELLO", uconvert("hello", shout, buf, U_UTF8, sizeof buf));
    register_uformat(shout, upper_getc, upper_getx, upper_setc, one_width, one_cwidth, ascii_ok, 3);
    EXPECT_EQ(3, uwidth_max(shout)) << "same id overwrites its slot";
}

TEST(Usearch, ComparisonReturnsTheDifference)
{
    EXPECT_EQ(0, ustrcmp("h\xC3\xA9", "h\xC3\xA9"));
    // The result is the difference of the first unequal characters, 0xE9 - 'e'.
    EXPECT_EQ(0xE9 - 'e', ustrcmp("h\xC3\xA9", "he"));
    // At the end of "ab", the terminator 0 is compared with 'c', so the result is negative.
    EXPECT_LT(ustrcmp("ab", "abc"), 0);
    // Only the first three characters are compared.
    EXPECT_EQ(0, ustrncmp("abcX", "abcY", 3));
    EXPECT_NE(0, ustrncmp("abcX", "abcY", 4));
    // Both sides are passed through utolower, which is expected to map 0xC4 and 0xE4 to the same
    // character.
    EXPECT_EQ(0, ustricmp("\xC3\x84pfel", "\xC3\xA4PFEL"));
    EXPECT_EQ(0, ustrnicmp("ABCx", "abcy", 3));
    // A seven-byte form decodes to the most negative int: the difference
    // saturates instead of overflowing.
    const char *huge = "\xFE\x82\x80\x80\x80\x80\x80";
    // FE has seven leading ones and no payload bits. The continuations add 2 followed by five
    // groups of 0, giving 2 << 30 = 0x80000000, which is INT_MIN as an int.
    EXPECT_EQ(INT_MIN, ugetc(huge));
    EXPECT_LT(ustrcmp(huge, "a"), 0);
    EXPECT_GT(ustrcmp("a", huge), 0);
}

TEST(Usearch, FindsCharactersAndSubstrings)
{
    const char *s = "a\xC3\xA9" "b\xC3\xA9";
    // The offsets are: 'a' at 0, 0xE9 at 1, 'b' at 3, 0xE9 at 4, terminator at 6.
    EXPECT_EQ(s + 1, ustrchr(s, 0xE9));
    EXPECT_EQ(s + 4, ustrrchr(s, 0xE9));
    // ustrchr finds 0 at the terminator, but ustrrchr stops at the terminator before comparing.
    EXPECT_EQ(s + 6, ustrchr(s, 0));
    EXPECT_EQ(nullptr, ustrrchr(s, 0));
    EXPECT_EQ(nullptr, ustrchr(s, 'z'));
    EXPECT_EQ(s + 3, ustrstr(s, "b\xC3\xA9"));
    EXPECT_EQ(nullptr, ustrstr(s, "zz"));
    // An empty haystack gives null even for an empty needle.
    EXPECT_EQ(nullptr, ustrstr("", ""));
    // 'a' is not in the set, but the character at offset 1 is.
    EXPECT_EQ(s + 1, ustrpbrk(s, "xb\xC3\xA9"));
    EXPECT_EQ(nullptr, ustrpbrk(s, "xyz"));
}

TEST(Usearch, CaseMappingInPlace)
{
    char s[32] = "Stra\xC3\x9F" "e \xC3\x84";
    // Only the ASCII letters change on the way up. 0xDF and 0xC4 are expected to stay, and 0xC4 to
    // become 0xE4 on the way down.
    EXPECT_STREQ("STRA\xC3\x9F" "E \xC3\x84", ustrupr(s));
    EXPECT_STREQ("stra\xC3\x9F" "e \xC3\xA4", ustrlwr(s));
    char dotted[8] = "\xC4\xB0x";
    // Lowering U+0130 writes a one-byte 'i' over a two-byte character, and usetat moves "x" one
    // byte to the left.
    EXPECT_STREQ("ix", ustrlwr(dotted)) << "U+0130 becomes 'i', one byte shorter";
}

TEST(Utokens, SplitsOnAnyDelimiterAndKeepsItsPlace)
{
    // The delimiter set holds ',', ' ' and the two-byte U+00B7.
    char s[] = ",,a, b\xC2\xB7" "c,";
    const char *delim = ", \xC2\xB7";
    char *last = nullptr;
    EXPECT_STREQ("a", ustrtok_r(s, delim, &last));
    // Each delimiter after a token is overwritten with a zero byte. The two-byte delimiter shrinks
    // the string by one byte.
    EXPECT_STREQ("b", ustrtok_r(nullptr, delim, &last));
    EXPECT_STREQ("c", ustrtok_r(nullptr, delim, &last));
    // After "c", only the zero byte remains, so the state pointer is cleared, and every later call
    // returns null.
    EXPECT_EQ(nullptr, ustrtok_r(nullptr, delim, &last));
    EXPECT_EQ(nullptr, last);
    EXPECT_EQ(nullptr, ustrtok_r(nullptr, delim, &last));

    char t[] = "one two";
    // ustrtok keeps its position in one static pointer shared by all of its callers.
    EXPECT_STREQ("one", ustrtok(t, " "));
    EXPECT_STREQ("two", ustrtok(nullptr, " "));
    EXPECT_EQ(nullptr, ustrtok(nullptr, " "));
}

TEST(Unumbers, ParseDirectlyOrThroughTheWorkArea)
{
    char *end = nullptr;
    const char *plain = "42xyz";
    // Without bytes from 0x80 up, the C library parses the string directly.
    EXPECT_EQ(42, ustrtol(plain, &end, 10));
    EXPECT_EQ(plain + 2, end);
    const char *wide = "\xC3\xA9";
    // The two-byte character becomes one non-digit byte in the work area. Nothing parses, so the
    // end stays at the start.
    EXPECT_EQ(0, ustrtol(wide, &end, 10));
    EXPECT_EQ(wide, end);
    const char *after = "-17\xC3\xA9z";
    // Three characters parse. The end is counted in work-area characters, which uoffset turns into
    // source bytes, here 3.
    EXPECT_EQ(-17, ustrtol(after, &end, 10));
    EXPECT_EQ(after + 3, end);
    const char *hex = "ff\xC3\xA9";
    EXPECT_EQ(255, ustrtol(hex, nullptr, 16));
    const char *real = "2.5\xC3\xA9";
    EXPECT_DOUBLE_EQ(2.5, ustrtod(real, &end));
    EXPECT_EQ(real + 3, end);
    EXPECT_DOUBLE_EQ(2.5, uatof(real));
    EXPECT_DOUBLE_EQ(0.25, uatof("0.25"));

    // Only the first 63 characters of a non-ASCII number string count.
    std::string long_number(100, '1');
    long_number += "\xC3\xA9";
    // The 64-byte work area holds 63 characters. strtol saturates at LONG_MAX, and the end maps to
    // character 63, which is also byte 63 since each digit is one byte.
    EXPECT_EQ(LONG_MAX, ustrtol(long_number.c_str(), &end, 10));
    EXPECT_EQ(long_number.c_str() + 63, end);
    // Sixty-three ones make about 1.1e62.
    EXPECT_GT(uatof(long_number.c_str()), 1e61);
}

TEST(Unumbers, ErrorMessages)
{
    const char *message = ustrerror(ENOENT);
    ASSERT_NE(nullptr, message);
    // The message exists and has at least one character.
    EXPECT_GT(ustrlen(message), 0);
}
