// The formatting engine: flags, width, precision, every conversion, and
// output cut to the buffer while the full count is returned.
#include "utf8/unicode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

// The size counts the terminating zero: size 3 keeps "45", size 1 only the terminator, and size 0
// touches nothing. Every call still returns the full length.
TEST(Uformat, CutsTheOutputAndCountsEverything)
{
    char buf[8];
    EXPECT_EQ(3, uszprintf(buf, 3, "%d", 456));
    EXPECT_STREQ("45", buf);
    EXPECT_EQ(3, uszprintf(buf, 1, "%d", 456));
    EXPECT_STREQ("", buf);
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(3, uszprintf(buf, 0, "%d", 456));
    EXPECT_EQ('X', buf[0]) << "size 0 writes nothing";
    // A two-byte character that does not fit ends the output.
    EXPECT_EQ(3, uszprintf(buf, 3, "a\xC3\xA9z"));
    EXPECT_STREQ("a", buf);
    EXPECT_EQ(3, uszprintf(buf, 4, "%s", "a\xC3\xA9z"));
    EXPECT_STREQ("a\xC3\xA9", buf);
    EXPECT_EQ(6, uszprintf(buf, 4, "ab%sz", "cde"));
    EXPECT_STREQ("abc", buf);
}

// Each `got` is copied right after its own call through the comma operator, because every case
// reuses `b`.
TEST(Uformat, Conversions)
{
    struct Case {
        std::string expected;
        std::string got;
    };
    char b[128];
    int stored = -1;
    long double ld = 2.5L;
    // Cases beyond C's printf: an unknown conversion prints its letter, a negative * precision
    // prints nothing while a bare '.' sets no limit, %+u gets a sign, %03s pads with zeros, and
    // widths and precisions count characters, so "%3c" of é adds two spaces. A lone trailing '%'
    // is dropped, and "%5%" ignores its width.
    Case cases[] = {
        {"-0042", (uszprintf(b, sizeof b, "%05d", -42), b)},
        {"0xFF", (uszprintf(b, sizeof b, "%#X", 255), b)},
        {"0xff", (uszprintf(b, sizeof b, "%#x", 255), b)},
        {"ab", (uszprintf(b, sizeof b, "%.2s", "abc"), b)},
        {"y", (uszprintf(b, sizeof b, "%y"), b)},
        {"a%b", (uszprintf(b, sizeof b, "a%%b"), b)},
        {"42", (uszprintf(b, sizeof b, "%i", 42), b)},
        {"+42", (uszprintf(b, sizeof b, "%+d", 42), b)},
        {" 42", (uszprintf(b, sizeof b, "% d", 42), b)},
        {"-2147483648", (uszprintf(b, sizeof b, "%d", INT_MIN), b)},
        {"4294967295", (uszprintf(b, sizeof b, "%u", 0xFFFFFFFFu), b)},
        {"+7", (uszprintf(b, sizeof b, "%+u", 7u), b)},
        {"017", (uszprintf(b, sizeof b, "%#o", 15u), b)},
        {"00042", (uszprintf(b, sizeof b, "%.5d", 42), b)},
        {"-00042", (uszprintf(b, sizeof b, "%.5d", -42), b)},
        {"   42", (uszprintf(b, sizeof b, "%5d", 42), b)},
        {"42   |", (uszprintf(b, sizeof b, "%-5d|", 42), b)},
        {"42   |", (uszprintf(b, sizeof b, "%*d|", -5, 42), b)},
        {"   42", (uszprintf(b, sizeof b, "%*d", 5, 42), b)},
        {"abc", (uszprintf(b, sizeof b, "%.*s", 3, "abcdef"), b)},
        {"", (uszprintf(b, sizeof b, "%.*s", -3, "abcdef"), b)},
        {"abcdef", (uszprintf(b, sizeof b, "%.s", "abcdef"), b)},
        {"0x00ff", (uszprintf(b, sizeof b, "%#06x", 255), b)},
        {"  \xC3\xA9", (uszprintf(b, sizeof b, "%3c", 0xE9), b)},
        {"00x", (uszprintf(b, sizeof b, "%03s", "x"), b)},
        {"h\xC3\xA9 |", (uszprintf(b, sizeof b, "%-3s|", "h\xC3\xA9"), b)},
        {"\xC3\xA9\xC3\xA9", (uszprintf(b, sizeof b, "%.2s", "\xC3\xA9\xC3\xA9\xC3\xA9"), b)},
        {"3.14", (uszprintf(b, sizeof b, "%.2f", 3.14159), b)},
        {"  3.1", (uszprintf(b, sizeof b, "%5.1f", 3.14159), b)},
        {"1.500000E+00", (uszprintf(b, sizeof b, "%E", 1.5), b)},
        {"2.5", (uszprintf(b, sizeof b, "%Lg", ld), b)},
        {"ab", (uszprintf(b, sizeof b, "ab%n", &stored), b)},
        {"(null)", (uszprintf(b, sizeof b, "%s", static_cast<const char *>(nullptr)), b)},
        {"12", (uszprintf(b, sizeof b, "%hd%ld", 1, 2), b)},
        {"x", (uszprintf(b, sizeof b, "x%"), b)},
        {"%", (uszprintf(b, sizeof b, "%5%"), b)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, c.got);
    EXPECT_EQ(2, stored);
}

// %p prints lowercase hex with no 0x prefix, the same text as %lx of the address.
TEST(Uformat, PointerRendersAsHex)
{
    char b[64];
    int object = 0;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&object)));
    uszprintf(b, sizeof b, "%p", static_cast<void *>(&object));
    EXPECT_STREQ(expected, b);
}

// Only 15 characters and the terminator reach the buffer, while the count is still computed. The
// second format's true length is 2147483647 zeros-and-one plus "2", one more than INT_MAX, and the
// count stops at INT_MAX.
TEST(Uformat, HugeWidthsCostNoMemoryAndStillCount)
{
    char b[16];
    EXPECT_EQ(INT_MAX, uszprintf(b, sizeof b, "%*d", INT_MAX, 1));
    EXPECT_STREQ("               ", b);
    EXPECT_EQ(INT_MAX, uszprintf(b, sizeof b, "%.2147483647d%d", 1, 2));
    EXPECT_STREQ("000000000000000", b);
    // A floating-point rendering is cut to its 255-character work area.
    int n = uszprintf(b, sizeof b, "%.400f", 1.0);
    EXPECT_EQ(255, n);
    EXPECT_STREQ("1.0000000000000", b);
    EXPECT_EQ(255, uszprintf(b, sizeof b, "%f", 1e300));
}

// usprintf takes no size, so the buffer must hold the whole result.
TEST(Uformat, UnboundedVariantWritesEverything)
{
    char b[64];
    EXPECT_EQ(7, usprintf(b, "%s-%03d", "abc", 7));
    EXPECT_STREQ("abc-007", b);
}
