// Character classes and the simple case mappings across the covered blocks.
#include "utf8/unicode.h"

#include <gtest/gtest.h>

// Each row is a range lowered by a fixed delta, for example 0x401 to 0x40C plus 80 giving 0x451 to
// 0x45C. The pairs are single mappings, including 0x130 to 'i', 0x1E9E to 0xDF, and both 0x1C4 and
// 0x1C5 to 0x1C6.
TEST(Ucase, TellingRowsOfLowering)
{
    struct Range {
        int first, last, delta;
    } ranges[] = {
        {'A', 'Z', 32},         {0xC0, 0xD6, 32},     {0xD8, 0xDE, 32},     {0x391, 0x3A1, 32},
        {0x3A3, 0x3AB, 32},     {0x410, 0x42F, 32},   {0x401, 0x40C, 80},   {0x40E, 0x40F, 80},
        {0x531, 0x556, 48},     {0x189, 0x18A, 205},  {0x1B1, 0x1B2, 217},  {0x388, 0x38A, 37},
        {0x38E, 0x38F, 63},     {0x2160, 0x216F, 16}, {0x24B6, 0x24CF, 26}, {0x10A0, 0x10C5, 48},
    };
    for (const Range &r : ranges)
        for (int c = r.first; c <= r.last; c++)
            EXPECT_EQ(c + r.delta, utolower(c)) << std::hex << c;
    struct Pair {
        int from, to;
    } pairs[] = {{0x130, 'i'}, {0x178, 0xFF}, {0x386, 0x3AC}, {0x38C, 0x3CC}, {0x1FEC, 0x1FE5},
                 {0x100, 0x101}, {0x17D, 0x17E}, {0x1E00, 0x1E01}, {0x1EF8, 0x1EF9}, {0x1F08, 0x1F00},
                 {0x1E9E, 0xDF}, {0x3A3, 0x3C3}, {0x4C0, 0x4CF}, {0x1C4, 0x1C6}, {0x1C5, 0x1C6}};
    for (const Pair &p : pairs)
        EXPECT_EQ(p.to, utolower(p.from)) << std::hex << p.from;
}

// Some capitals have more than one small form: 0x3C2 rises to 0x3A3 like 0x3C3, and 0x131 and 0xB5
// rise to 'I' and 0x39C.
TEST(Ucase, RaisingIsTheInverseOnTheSameRanges)
{
    struct Pair {
        int from, to;
    } pairs[] = {{'a', 'A'},     {'z', 'Z'},     {0xE0, 0xC0},   {0xFE, 0xDE},   {0xFF, 0x178},
                 {0x101, 0x100}, {0x17E, 0x17D}, {0x3B1, 0x391}, {0x3C2, 0x3A3}, {0x3AC, 0x386},
                 {0x430, 0x410}, {0x450, 0x400}, {0x561, 0x531}, {0x1E01, 0x1E00}, {0x1F00, 0x1F08},
                 {0x2170, 0x2160}, {0x24D0, 0x24B6}, {0x24E9, 0x24CF}, {0x131, 'I'}, {0xB5, 0x39C},
                 {0x256, 0x189}, {0x28A, 0x1B1}};
    for (const Pair &p : pairs)
        EXPECT_EQ(p.to, utoupper(p.from)) << std::hex << p.from;
}

// Non-letters, caseless scripts, negative values and values far past Unicode all come back
// unchanged.
TEST(Ucase, EverythingElseMapsToItself)
{
    const int same[] = {0, '0', '@', '[', 0xD7, 0xF7, 0xDF, 0x2C6F, 0x3042, 0x10D0, 0x10FF, 0x2D00,
                        0x1F600, -1, 0x7FFFFFFF};
    for (int c : same) {
        EXPECT_EQ(c, utolower(c)) << std::hex << c;
        EXPECT_EQ(c, utoupper(c)) << std::hex << c;
    }
    // Mappings that would leave the covered blocks are not made.
    EXPECT_EQ(0x250, utoupper(0x250));
    EXPECT_EQ(0x23F, utoupper(0x23F));
}

// For every code point below 0x30000, neither mapping may need more UTF-8 bytes. So 0x23F stays,
// since its capital 0x2C7E would take three bytes instead of two.
TEST(Ucase, MappingNeverLengthensUtf8)
{
    for (int c = 0; c < 0x30000; c++) {
        EXPECT_LE(ucwidth(utolower(c)), ucwidth(c)) << std::hex << c;
        EXPECT_LE(ucwidth(utoupper(c)), ucwidth(c)) << std::hex << c;
    }
}

// Only the listed controls and Unicode spaces count as spaces: 0xA0, 0x200B and 0xFEFF do not, and
// 0x2028 does while 0x2029 does not. Digits are ASCII only, so 0x660 is rejected.
TEST(Uclass, SpacesAndDigits)
{
    const int spaces[] = {9, 10, 11, 12, 13, 32, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x202F, 0x3000};
    for (int c : spaces)
        EXPECT_TRUE(uisspace(c)) << std::hex << c;
    const int not_spaces[] = {0, 8, 14, 'a', 0xA0, 0x200B, 0x2029, 0x205F, 0xFEFF};
    for (int c : not_spaces)
        EXPECT_FALSE(uisspace(c)) << std::hex << c;
    for (int c = '0'; c <= '9'; c++)
        EXPECT_TRUE(uisdigit(c));
    EXPECT_FALSE(uisdigit('a'));
    EXPECT_FALSE(uisdigit(0x660));
    EXPECT_FALSE(uisdigit('/'));
}
