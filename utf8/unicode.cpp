// Text formats, conversion and the character-level string operations.
#include "utf8/unicode.h"

#include "utf8/require.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utf8/unicode_codepage_table.inc"

namespace {

// ---------------------------------------------------------------- code page

std::array<unsigned short, 256> make_default_codepage()
{
    // Bytes 0-127 read as themselves, and every higher byte reads as '^'.
    std::array<unsigned short, 256> table{};
    for (int i = 0; i < 256; i++)
        table[i] = static_cast<unsigned short>(i < 128 ? i : '^');
    return table;
}

const std::array<unsigned short, 256> default_codepage_table = make_default_codepage();
// This is the current table, read by every code page function. set_ucodepage replaces this pointer
// and the extras pointer.
const unsigned short *codepage_table = default_codepage_table.data();
// The extras are pairs of character and byte, ended by a zero character.
const unsigned short *codepage_extras = &default_codepage_extras[0][0];

// ------------------------------------------------------- one-byte formats

int ascii_getc(const char *s) { return static_cast<unsigned char>(*s); }

int ascii_getx(char **s)
{
    int c = static_cast<unsigned char>(**s);
    (*s)++;
    return c;
}

int ascii_setc(char *s, int c)
{
    *s = static_cast<char>(c & 0xFF);
    return 1;
}

int ascii_width(const char *) { return 1; }
int ascii_cwidth(int) { return 1; }
int ascii_isok(int c) { return c >= 0 && c < 256; }

// A byte reads as whatever character the current table holds at that index.
int ascii_cp_getc(const char *s) { return codepage_table[static_cast<unsigned char>(*s)]; }

int ascii_cp_getx(char **s)
{
    int c = codepage_table[static_cast<unsigned char>(**s)];
    (*s)++;
    return c;
}

// The table is searched from index 0, so when values repeat, the lowest byte wins. The extras
// pairs come next. A character found in neither is written as '^', still one byte.
int ascii_cp_setc(char *s, int c)
{
    for (int i = 0; i < 256; i++) {
        if (codepage_table[i] == c) {
            *s = static_cast<char>(i);
            return 1;
        }
    }
    if (codepage_extras) {
        for (const unsigned short *e = codepage_extras; e[0]; e += 2) {
            if (e[0] == c) {
                *s = static_cast<char>(e[1]);
                return 1;
            }
        }
    }
    *s = '^';
    return 1;
}

// This accepts exactly what ascii_cp_setc finds in the table or the extras.
int ascii_cp_isok(int c)
{
    for (int i = 0; i < 256; i++)
        if (codepage_table[i] == c)
            return 1;
    if (codepage_extras)
        for (const unsigned short *e = codepage_extras; e[0]; e += 2)
            if (e[0] == c)
                return 1;
    return 0;
}

// ---------------------------------------------------------- 16-bit format

int unicode_getc(const char *s)
{
    // memcpy reads the unit regardless of alignment, in host byte order.
    uint16_t unit;
    std::memcpy(&unit, s, 2);
    return unit;
}

int unicode_getx(char **s)
{
    uint16_t unit;
    std::memcpy(&unit, *s, 2);
    *s += 2;
    return unit;
}

int unicode_setc(char *s, int c)
{
    uint16_t unit = static_cast<uint16_t>(c & 0xFFFF);
    std::memcpy(s, &unit, 2);
    return 2;
}

int unicode_width(const char *) { return 2; }
int unicode_cwidth(int) { return 2; }
int unicode_isok(int c) { return c >= 0 && c < 0x10000; }

// ------------------------------------------------------------ format table

const int format_slots = 8;

// Four formats are built in, and the slots with id 0 are free for register_uformat.
UFORMAT_INFO utypes[format_slots] = {
    {U_ASCII, ascii_getc, ascii_getx, ascii_setc, ascii_width, ascii_cwidth, ascii_isok, 1},
    {U_UTF8, ugetc, ugetx, usetc, uwidth, ucwidth, uisok, 4},
    {U_UNICODE, unicode_getc, unicode_getx, unicode_setc, unicode_width, unicode_cwidth,
     unicode_isok, 2},
    {U_ASCII_CP, ascii_cp_getc, ascii_cp_getx, ascii_cp_setc, ascii_width, ascii_cwidth,
     ascii_cp_isok, 1},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

// The record of a format; free slots (id 0) never match.
UFORMAT_INFO *find_format(int type)
{
    // U_CURRENT stands for UTF-8. Id 0 returns null, so a lookup never lands on a free slot.
    if (type == U_CURRENT)
        type = U_UTF8;
    if (type == 0)
        return nullptr;
    for (auto &info : utypes)
        if (info.id == type)
            return &info;
    return nullptr;
}

// These buffers are shared. Each call that uses one overwrites what an earlier call returned.
char uconvert_buffer[1024];
char ustrerror_buffer[1024];
char *ustrtok_last = nullptr;

// --------------------------------------------------------------- UTF-8 core

int leading_ones(unsigned char c)
{
    // This counts 1 bits from the top: 0xC3 gives 2, 0xE2 gives 3, and 0xFF gives 8.
    int n = 0;
    while (n < 8 && (c & (0x80 >> n)))
        n++;
    return n;
}

// Decodes the character at s; *used receives the bytes the cursor moves over
// (the offending byte of a broken sequence is not one of them).
//
// Where a string ends: at its first zero byte, and nowhere else. Reading
// never moves over that byte, and no other bytes read as character 0: a
// stray continuation byte whose low bits are 0 (0x80) and the long forms of 0
// (C0 80, E0 80 80 ...) read as '^'. Every function of the layer walks
// strings with this decoder, so length, size, offsets, insertion, removal and
// the widths all agree on the same end.
int utf8_decode(const unsigned char *s, int *used)
{
    unsigned c = *s;
    // An ASCII byte is itself and one byte long.
    if (c < 0x80) {
        *used = 1;
        return static_cast<int>(c);
    }
    // Bytes 0x80-0xBF without a lead keep their low seven bits. 0x80 alone would give 0, so it
    // reads as '^' instead.
    if (c < 0xC0) {
        *used = 1;
        return (c & 0x7F) ? static_cast<int>(c & 0x7F) : '^';
    }
    int n = leading_ones(static_cast<unsigned char>(c));
    // From n = 7 the lead byte has no payload bits, and for n = 8 the shift count 7 - n would be
    // negative, so both cases start from 0. For n = 2, the mask keeps five bits, so 0xC3 gives 3.
    uint32_t value = n >= 7 ? 0 : (c & ((1u << (7 - n)) - 1));
    for (int i = 1; i < n; i++) {
        // Decoding stops at the first byte without the 10 prefix. The terminator is such a byte,
        // so reading never passes the end, and *used excludes the offending byte. C3 A9 gives 3 <<
        // 6 | 0x29 = 0xE9.
        unsigned b = s[i];
        if ((b & 0xC0) != 0x80) {
            *used = i;
            return '^';
        }
        value = (value << 6) | (b & 0x3F);
    }
    *used = n;
    // A long form of zero reads as '^', so that only the terminator reads as 0.
    return value ? static_cast<int>(value) : '^';
}

// Bytes the character at s takes in the string: what reading it moves over,
// never past the terminator.
int char_span(const char *s)
{
    int used;
    utf8_decode(reinterpret_cast<const unsigned char *>(s), &used);
    return used;
}

// This decides whether the ASCII-only fast paths of conversion and number parsing apply.
bool has_high_bytes(const char *s)
{
    for (; *s; s++)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return true;
    return false;
}

// Difference of two characters as a comparison result, without overflow.
int char_difference(int c1, int c2)
{
    // The difference is computed in 64 bits and clamped, because INT_MIN - 'a' would overflow an
    // int.
    long long d = static_cast<long long>(c1) - c2;
    if (d > INT_MAX)
        return INT_MAX;
    if (d < INT_MIN)
        return INT_MIN;
    return static_cast<int>(d);
}

// The set is decoded character by character, so a multibyte member matches only the whole
// character.
bool in_set(int c, const char *set)
{
    const char *p = set;
    int d;
    while ((d = ugetxc(&p)) != 0)
        if (d == c)
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------- format management

void set_uformat(int) {}

// The format is always UTF-8.
int get_uformat(void) { return U_UTF8; }

void register_uformat(int type, UFORMAT_GETC u_getc, UFORMAT_GETX u_getx, UFORMAT_SETC u_setc,
                      UFORMAT_WIDTH u_width, UFORMAT_CWIDTH u_cwidth, UFORMAT_ISOK u_isok,
                      int u_width_max)
{
    // An existing id is overwritten in place, and otherwise the first free slot is taken. With all
    // eight slots in use, the call does nothing.
    UFORMAT_INFO *info = find_format(type);
    if (!info) {
        for (auto &slot : utypes) {
            if (slot.id == 0) {
                info = &slot;
                break;
            }
        }
    }
    if (!info)
        return;
    info->id = type;
    info->u_getc = u_getc;
    info->u_getx = u_getx;
    info->u_setc = u_setc;
    info->u_width = u_width;
    info->u_cwidth = u_cwidth;
    info->u_isok = u_isok;
    info->u_width_max = u_width_max;
}

void set_ucodepage(const unsigned short *table, const unsigned short *extras)
{
    // Only the pointers are kept, so both tables must stay valid for as long as code page
    // conversions may run.
    QVGUI_REQUIRE(table, "table");
    codepage_table = table;
    codepage_extras = extras;
}

int uwidth_max(int type)
{
    UFORMAT_INFO *info = find_format(type);
    return info ? info->u_width_max : 0;
}

// --------------------------------------------------------------- conversion

int need_uconvert(const char *s, int type, int newtype)
{
    // ASCII and UTF-8 agree on the bytes below 0x80, so between those two only a high byte needs
    // conversion. Any other pair of different formats always does.
    if (type == U_CURRENT)
        type = U_UTF8;
    if (newtype == U_CURRENT)
        newtype = U_UTF8;
    if (type == newtype)
        return 0;
    bool simple = (type == U_ASCII || type == U_UTF8) && (newtype == U_ASCII || newtype == U_UTF8);
    if (!simple)
        return 1;
    return s && has_high_bytes(s) ? 1 : 0;
}

int uconvert_size(const char *s, int type, int newtype)
{
    QVGUI_REQUIRE(s, "s");
    UFORMAT_INFO *in = find_format(type);
    UFORMAT_INFO *out = find_format(newtype);
    if (!in || !out)
        return 0;
    // The size is the output width of each input character plus the output terminator. "a" and
    // 0xE9 into UTF-8 give 1 + 2 + 1 = 4.
    long long size = 0;
    char *p = const_cast<char *>(s);
    int c;
    while ((c = in->u_getx(&p)) != 0)
        size += out->u_cwidth(c);
    size += out->u_cwidth(0);
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

void do_uconvert(const char *s, int type, char *buf, int newtype, int size)
{
    QVGUI_REQUIRE(s, "s");
    QVGUI_REQUIRE(buf, "buf");
    QVGUI_REQUIRE(size > 0, "size > 0");
    UFORMAT_INFO *in = find_format(type);
    UFORMAT_INFO *out = find_format(newtype);
    if (!in || !out)
        return;
    // Room for the output terminator is reserved first. Characters the output rejects become '^',
    // and the first one that does not fit whole ends the conversion.
    size -= out->u_cwidth(0);
    QVGUI_REQUIRE(size >= 0, "size >= 0");
    char *p = const_cast<char *>(s);
    int c;
    while ((c = in->u_getx(&p)) != 0) {
        if (!out->u_isok(c))
            c = '^';
        size -= out->u_cwidth(c);
        if (size < 0)
            break;
        buf += out->u_setc(buf, c);
    }
    out->u_setc(buf, 0);
}

const char *uconvert(const char *s, int type, char *buf, int newtype, int size)
{
    QVGUI_REQUIRE(s, "s");
    QVGUI_REQUIRE(size >= 0, "size >= 0");
    // When no conversion is needed, the source is returned and buf is left untouched. A null buf
    // means the shared 1024-byte buffer.
    if (!need_uconvert(s, type, newtype))
        return s;
    if (!buf) {
        buf = uconvert_buffer;
        size = static_cast<int>(sizeof uconvert_buffer);
    }
    do_uconvert(s, type, buf, newtype, size);
    return buf;
}

// ------------------------------------------------------------------- UTF-8

int ugetc(const char *s)
{
    int used;
    return utf8_decode(reinterpret_cast<const unsigned char *>(s), &used);
}

int ugetx(char **s)
{
    int used;
    int c = utf8_decode(reinterpret_cast<const unsigned char *>(*s), &used);
    *s += used;
    return c;
}

// Both cursor readers advance by the bytes the decoder reports. Only when the terminator is read
// do they step one byte past it.
int ugetxc(const char **s)
{
    int used;
    int c = utf8_decode(reinterpret_cast<const unsigned char *>(*s), &used);
    *s += used;
    return c;
}

int ucwidth(int c)
{
    // Values up to 127, negatives included, take one byte.
    if (c <= 127)
        return 1;
    unsigned u = static_cast<unsigned>(c);
    // This finds the significant bit count, starting from 8 since every value here has at least
    // that many. 0x800 needs 12 bits, so it takes 3 bytes.
    int bits = 8;
    while (bits < 32 && (u >> bits) != 0)
        bits++;
    if (bits <= 11)
        return 2;
    if (bits <= 16)
        return 3;
    if (bits <= 21)
        return 4;
    if (bits <= 26)
        return 5;
    return 6;
}

int usetc(char *s, int c)
{
    int n = ucwidth(c);
    if (n == 1) {
        *s = static_cast<char>(c & 0xFF);
        return 1;
    }
    uint32_t u = static_cast<uint32_t>(c);
    // Continuation bytes are filled from the end, six bits each, and the lead has n high bits set.
    // For 0x20AC this gives 0xAC, then 0x82, then 0xE0 | 2 = 0xE2.
    for (int i = n - 1; i > 0; i--) {
        s[i] = static_cast<char>(0x80 | (u & 0x3F));
        u >>= 6;
    }
    unsigned lead = (0xFF00u >> n) & 0xFF;
    s[0] = static_cast<char>(lead | u);
    return n;
}

// The bytes reading the character at s moves over (1 at the terminator): a
// lead byte announcing more bytes than follow it does not count them.
int uwidth(const char *s)
{
    // The terminator counts as width 1, so a walk by uwidth always advances.
    return *s ? char_span(s) : 1;
}

// UTF-8 accepts every value.
int uisok(int) { return 1; }

// -------------------------------------------------- character-indexed access

int ustrlen(const char *s)
{
    QVGUI_REQUIRE(s, "s");
    int n = 0;
    while (ugetxc(&s) != 0)
        n++;
    return n;
}

int uoffset(const char *s, int index)
{
    QVGUI_REQUIRE(s, "s");
    // A negative index counts from the end, so -1 in a 5-character string becomes 4.
    if (index < 0)
        index += ustrlen(s);
    const char *p = s;
    while (index-- > 0) {
        const char *before = p;
        // At the terminator, the cursor moves back onto it. An index past the end therefore yields
        // the size, not a position one byte beyond it.
        if (ugetxc(&p) == 0) {
            p = before;
            break;
        }
    }
    return static_cast<int>(p - s);
}

int ugetat(const char *s, int index)
{
    QVGUI_REQUIRE(s, "s");
    return ugetc(s + uoffset(s, index));
}

int usetat(char *s, int index, int c)
{
    QVGUI_REQUIRE(s, "s");
    char *p = s + uoffset(s, index);
    // At the terminator nothing is replaced, and 0 is returned.
    if (*p == 0)
        return 0;
    int old_width = char_span(p);
    int new_width = ucwidth(c);
    // The tail moves together with its terminator to fit the new width. Growing needs spare bytes
    // in the caller's buffer.
    if (old_width != new_width)
        std::memmove(p + new_width, p + old_width, std::strlen(p + old_width) + 1);
    usetc(p, c);
    return new_width - old_width;
}

int uinsert(char *s, int index, int c)
{
    QVGUI_REQUIRE(s, "s");
    char *p = s + uoffset(s, index);
    int width = ucwidth(c);
    // Everything from p through the terminator moves up by width bytes, so the buffer needs that
    // many spare bytes.
    std::memmove(p + width, p, std::strlen(p) + 1);
    usetc(p, c);
    return width;
}

int uremove(char *s, int index)
{
    QVGUI_REQUIRE(s, "s");
    char *p = s + uoffset(s, index);
    if (*p == 0)
        return 0;
    int width = char_span(p);
    // The tail and its terminator move down over the removed span.
    std::memmove(p, p + width, std::strlen(p + width) + 1);
    return -width;
}

int ustrsize(const char *s)
{
    QVGUI_REQUIRE(s, "s");
    const char *p = s;
    // last holds the start of each character read. It ends on the terminator's position, which is
    // the byte count.
    const char *last;
    do {
        last = p;
    } while (ugetxc(&p) != 0);
    return static_cast<int>(last - s);
}

int ustrsizez(const char *s)
{
    // The result adds one byte for the terminator.
    return ustrsize(s) + ucwidth(0);
}

// ----------------------------------------------------------- bounded copies

char *ustrzcpy(char *dest, int size, const char *src)
{
    QVGUI_REQUIRE(dest, "dest");
    QVGUI_REQUIRE(src, "src");
    QVGUI_REQUIRE(size > 0, "size > 0");
    // The terminator's byte is reserved first. A character that does not fit whole ends the copy,
    // so no sequence is ever split.
    size -= ucwidth(0);
    int pos = 0;
    int c;
    while ((c = ugetxc(&src)) != 0) {
        size -= ucwidth(c);
        if (size < 0)
            break;
        pos += usetc(dest + pos, c);
    }
    usetc(dest + pos, 0);
    return dest;
}

char *ustrzcat(char *dest, int size, const char *src)
{
    QVGUI_REQUIRE(dest, "dest");
    QVGUI_REQUIRE(src, "src");
    QVGUI_REQUIRE(size > 0, "size > 0");
    int pos = ustrsize(dest);
    // dest must already end inside size, with at least one byte to spare.
    QVGUI_REQUIRE(size - pos > 0, "size >= 0");
    ustrzcpy(dest + pos, size - pos, src);
    return dest;
}

// Copies up to n characters of src to dest + *pos while they fit in *room
// bytes (a character that does not fit whole is not started); advances *pos,
// spends *room and returns the number of characters copied.
static int copy_chars_within(char *dest, int *pos, long long *room, const char *src, int n)
{
    int copied = 0;
    int c;
    while (copied < n && (c = ugetxc(&src)) != 0) {
        *room -= ucwidth(c);
        if (*room < 0)
            break;
        *pos += usetc(dest + *pos, c);
        copied++;
    }
    return copied;
}

char *ustrzncpy(char *dest, int size, const char *src, int n)
{
    QVGUI_REQUIRE(dest, "dest");
    QVGUI_REQUIRE(src, "src");
    QVGUI_REQUIRE(size > 0, "size > 0");
    QVGUI_REQUIRE(n >= 0, "n >= 0");
    // With INT_MAX as size, no byte is reserved and no terminator is written.
    bool terminate = size != INT_MAX;
    long long room = size;
    if (terminate)
        room -= ucwidth(0);
    int pos = 0;
    int copied = copy_chars_within(dest, &pos, &room, src, n);
    // Zero bytes pad up to n characters while room is left.
    while (room > 0 && copied < n) {
        room -= ucwidth(0);
        pos += usetc(dest + pos, 0);
        copied++;
    }
    if (terminate)
        usetc(dest + pos, 0);
    return dest;
}

char *ustrzncat(char *dest, int size, const char *src, int n)
{
    QVGUI_REQUIRE(dest, "dest");
    QVGUI_REQUIRE(src, "src");
    QVGUI_REQUIRE(size >= 0, "size >= 0");
    QVGUI_REQUIRE(n >= 0, "n >= 0");
    int pos = ustrsize(dest);
    // room is negative when dest already fills size, and then nothing is written.
    long long room = size - pos - ucwidth(0);
    if (room < 0)
        return dest;
    copy_chars_within(dest, &pos, &room, src, n);
    usetc(dest + pos, 0);
    return dest;
}

char *_ustrdup(const char *src, void *(*malloc_func)(size_t))
{
    QVGUI_REQUIRE(src, "src");
    QVGUI_REQUIRE(malloc_func, "malloc_func");
    // The allocation is exactly the source size plus the terminator, so ustrzcpy copies all of it.
    int size = ustrsizez(src);
    char *copy = static_cast<char *>(malloc_func(static_cast<size_t>(size)));
    if (!copy)
        return nullptr;
    ustrzcpy(copy, size, src);
    return copy;
}

// ------------------------------------------------ comparison, search, tokens

// Compares up to `n` characters (n < 0: no limit), optionally folding case.
static int compare_chars(const char *s1, const char *s2, int n, bool fold)
{
    QVGUI_REQUIRE(s1, "s1");
    QVGUI_REQUIRE(s2, "s2");
    // n counts down to 0. With -1 it never reaches 0, and the loop ends on a difference or on both
    // terminators.
    for (; n != 0; n--) {
        int c1 = ugetxc(&s1);
        int c2 = ugetxc(&s2);
        if (fold) {
            c1 = utolower(c1);
            c2 = utolower(c2);
        }
        if (c1 != c2)
            return char_difference(c1, c2);
        if (!c1)
            return 0;
    }
    return 0;
}

int ustrcmp(const char *s1, const char *s2)
{
    return compare_chars(s1, s2, -1, false);
}

int ustrncmp(const char *s1, const char *s2, int n)
{
    // An n of 0 or less compares nothing and reports equal.
    return compare_chars(s1, s2, n > 0 ? n : 0, false);
}

int ustricmp(const char *s1, const char *s2)
{
    return compare_chars(s1, s2, -1, true);
}

int ustrnicmp(const char *s1, const char *s2, int n)
{
    return compare_chars(s1, s2, n > 0 ? n : 0, true);
}

// Maps every character in place; the mapped character is written only when
// it differs, so a string whose characters all map to themselves is left
// byte for byte as it was.
static char *map_in_place(char *s, int (*map)(int))
{
    QVGUI_REQUIRE(s, "s");
    char *p = s;
    for (;;) {
        int c = ugetc(p);
        if (c == 0)
            break;
        int m = map(c);
        // usetat may change the width. The step below uses the span of the character now at p, so
        // after U+0130 becomes 'i', p moves by one byte.
        if (m != c)
            usetat(p, 0, m);
        p += char_span(p);
    }
    return s;
}

char *ustrlwr(char *s) { return map_in_place(s, utolower); }
char *ustrupr(char *s) { return map_in_place(s, utoupper); }

char *ustrchr(const char *s, int c)
{
    QVGUI_REQUIRE(s, "s");
    for (;;) {
        const char *here = s;
        int d = ugetxc(&s);
        // The match is tested before the end, so a c of 0 finds the terminator.
        if (d == c)
            return const_cast<char *>(here);
        if (d == 0)
            return nullptr;
    }
}

char *ustrrchr(const char *s, int c)
{
    QVGUI_REQUIRE(s, "s");
    const char *found = nullptr;
    for (;;) {
        const char *here = s;
        int d = ugetxc(&s);
        // The end is tested first, so 0 is never found.
        if (d == 0)
            break;
        if (d == c)
            found = here;
    }
    return const_cast<char *>(found);
}

char *ustrstr(const char *s1, const char *s2)
{
    QVGUI_REQUIRE(s1, "s1");
    QVGUI_REQUIRE(s2, "s2");
    // An empty needle has length 0 and matches at the first character. An empty haystack returns
    // null before any comparison.
    int len = ustrlen(s2);
    while (ugetc(s1) != 0) {
        if (ustrncmp(s1, s2, len) == 0)
            return const_cast<char *>(s1);
        s1 += char_span(s1);
    }
    return nullptr;
}

char *ustrpbrk(const char *s, const char *set)
{
    QVGUI_REQUIRE(s, "s");
    QVGUI_REQUIRE(set, "set");
    for (;;) {
        const char *here = s;
        int c = ugetxc(&s);
        if (c == 0)
            return nullptr;
        if (in_set(c, set))
            return const_cast<char *>(here);
    }
}

char *ustrtok_r(char *s, const char *delim, char **last)
{
    QVGUI_REQUIRE(delim, "delim");
    QVGUI_REQUIRE(last, "last");
    // A null s continues from *last, and a null *last means the string is used up.
    if (!s) {
        s = *last;
        if (!s)
            return nullptr;
    }
    // Skip the delimiters before the token.
    for (;;) {
        int c = ugetc(s);
        // Only delimiters remained, so the state is cleared.
        if (c == 0) {
            *last = nullptr;
            return nullptr;
        }
        if (!in_set(c, delim))
            break;
        s += char_span(s);
    }
    char *token = s;
    for (;;) {
        int c = ugetc(s);
        if (c == 0) {
            *last = s;
            return token;
        }
        if (in_set(c, delim)) {
            // The delimiter is overwritten by a one-byte zero. For a two-byte delimiter, usetat
            // moves the rest left, so the next token starts right after that zero byte.
            usetat(s, 0, 0);
            *last = s + ucwidth(0);
            return token;
        }
        s += char_span(s);
    }
}

char *ustrtok(char *s, const char *delim)
{
    // One static cursor serves all callers.
    return ustrtok_r(s, delim, &ustrtok_last);
}

// ------------------------------------------------------------------ numbers

double uatof(const char *s)
{
    QVGUI_REQUIRE(s, "s");
    // Strings with only bytes below 0x80 go straight to the C library.
    if (!has_high_bytes(s))
        return std::atof(s);
    // The 64-byte work area takes the first 63 characters, one byte each. Characters above 255
    // become '^'.
    char tmp[64];
    do_uconvert(s, U_CURRENT, tmp, U_ASCII, static_cast<int>(sizeof tmp));
    return std::atof(tmp);
}

long ustrtol(const char *s, char **endp, int base)
{
    QVGUI_REQUIRE(s, "s");
    if (!has_high_bytes(s))
        return std::strtol(s, endp, base);
    char tmp[64];
    do_uconvert(s, U_CURRENT, tmp, U_ASCII, static_cast<int>(sizeof tmp));
    char *end;
    long value = std::strtol(tmp, &end, base);
    // Characters in the work area are one byte each, so end - tmp is a character count. uoffset
    // turns it into a byte offset in s.
    if (endp)
        *endp = const_cast<char *>(s) + uoffset(s, static_cast<int>(end - tmp));
    return value;
}

double ustrtod(const char *s, char **endp)
{
    QVGUI_REQUIRE(s, "s");
    if (!has_high_bytes(s))
        return std::strtod(s, endp);
    char tmp[64];
    do_uconvert(s, U_CURRENT, tmp, U_ASCII, static_cast<int>(sizeof tmp));
    char *end;
    double value = std::strtod(tmp, &end);
    if (endp)
        *endp = const_cast<char *>(s) + uoffset(s, static_cast<int>(end - tmp));
    return value;
}

const char *ustrerror(int err)
{
    const char *message = std::strerror(err);
    // A message with high bytes is read as ASCII, one character per byte, and rewritten as UTF-8
    // into the shared buffer.
    if (!has_high_bytes(message))
        return message;
    do_uconvert(message, U_ASCII, ustrerror_buffer, U_CURRENT,
                static_cast<int>(sizeof ustrerror_buffer));
    return ustrerror_buffer;
}
