// Feeds arbitrary bytes to the text layer: UTF-8 reading and editing,
// bounded copies, search, tokens, numbers, case mapping, format conversion and
// the formatting engine (with arguments of a shape that matches the format).
#include "utf8/unicode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Cursor over the fuzzer's bytes. Once they run out, every read gives 0, so the later stages still
// run, only with zero parameters.
struct Input {
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
    int byte() { return pos < size ? data[pos++] : 0; }
    int number() { return byte() | byte() << 8 | byte() << 16 | byte() << 24; }
    std::string text(size_t max)
    {
        // The length byte is taken modulo max + 1, giving 0 to max, then clipped to the bytes
        // left; e.g. max 40 and byte 100 give 100 % 41 = 18. Cutting at the first zero byte keeps
        // s.size() equal to the C string length, and the checks in reading() and searching() rely
        // on that.
        size_t n = static_cast<size_t>(byte()) % (max + 1);
        if (n > size - pos)
            n = size - pos;
        std::string s(reinterpret_cast<const char *>(data + pos), n);
        pos += n;
        return std::string(s.c_str()); // up to the first zero byte
    }
};

// An exactly sized heap copy, so any overrun is caught.
char *heap_copy(const std::string &s, size_t extra)
{
    // The block is exactly the string, its terminator and `extra` bytes of room for edits that
    // grow the string.
    char *p = static_cast<char *>(std::malloc(s.size() + 1 + extra));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Checks that the length, size and offset functions agree. Stepping n characters with ugetxc must
// end exactly `size` bytes in, and uoffset must stay within 0..size even for indexes before the
// start or past the end; e.g. n = 3 tries -5, -1, 0, 1, 1, 3 and 6.
void reading(const std::string &s)
{
    const char *p = s.c_str();
    int n = ustrlen(p);
    int size = ustrsize(p);
    check(size <= static_cast<int>(s.size()));
    check(ustrsizez(p) == size + 1);
    const char *q = p;
    for (int i = 0; i < n; i++)
        ugetxc(&q);
    check(q == p + size);
    for (int index : {-n - 2, -1, 0, 1, n / 2, n, n + 3}) {
        int off = uoffset(p, index);
        check(off >= 0 && off <= size);
        ugetat(p, index);
    }
    // uwidth runs at every byte offset, including the middle of multi-byte characters, not only at
    // character starts.
    for (const char *r = p; *r; r++)
        uwidth(r);
}

void editing(Input &in, const std::string &s)
{
    char *buf = heap_copy(s, 8);
    // The index runs from -128 to 127, so negative indexes and indexes past the end both reach the
    // edit functions.
    int index = in.byte() - 128;
    int c = in.number();
    switch (in.byte() % 3) {
    case 0: uinsert(buf, index, c); break;
    case 1: uremove(buf, index); break;
    default: usetat(buf, index, c); break;
    }
    // One character of at most six bytes more, never past the room.
    check(std::strlen(buf) <= s.size() + 6);
    std::free(buf);

    // Case mapping writes in place into a copy with no spare room, so it must not grow the string.
    buf = heap_copy(s, 0);
    ustrlwr(buf);
    ustrupr(buf);
    std::free(buf);
}

void copies(Input &in, const std::string &a, const std::string &b)
{
    // The destination holds 1 to 40 bytes, so there is always room for a terminator; the count
    // runs from 0 to 39.
    int size = 1 + in.byte() % 40;
    int count = in.byte() % 40;
    char *dest = static_cast<char *>(std::malloc(static_cast<size_t>(size)));
    ustrzcpy(dest, size, a.c_str());
    // The bounded copy, terminator included, must fit in `size`.
    check(ustrsizez(dest) <= size);
    if (ustrsize(dest) + 1 < size)
        ustrzcat(dest, size, b.c_str());
    ustrzncat(dest, size, b.c_str(), count);
    ustrzncpy(dest, size, a.c_str(), count);
    std::free(dest);
    // The duplicate is made with malloc as its allocator, so free is the matching release.
    char *dup = _ustrdup(a.c_str(), std::malloc);
    std::free(dup);
}

void searching(const std::string &a, const std::string &b)
{
    const char *s1 = a.c_str();
    const char *s2 = b.c_str();
    ustrcmp(s1, s2);
    ustricmp(s1, s2);
    ustrncmp(s1, s2, 5);
    ustrnicmp(s1, s2, 5);
    ustrstr(s1, s2);
    ustrpbrk(s1, s2);
    ustrchr(s1, ugetc(s2));
    ustrrchr(s1, ugetc(s2));

    char *tokens = heap_copy(a, 0);
    char *last = nullptr;
    // ustrtok_r writes into its string, hence the heap copy. The loop body is empty because only
    // the walk over the tokens is exercised.
    for (char *t = ustrtok_r(tokens, s2, &last); t; t = ustrtok_r(nullptr, s2, &last)) {
    }
    std::free(tokens);

    // The end pointer must stay within a, from its start up to its terminator.
    char *end = nullptr;
    ustrtol(s1, &end, 10);
    check(end >= s1 && end <= s1 + a.size());
    ustrtol(s1, &end, 0);
    ustrtod(s1, &end);
    check(end >= s1 && end <= s1 + a.size());
    uatof(s1);
}

void converting(Input &in, const std::string &s)
{
    // from and to are drawn from the same five formats, so conversions within one format are also
    // tried.
    static const int formats[] = {U_ASCII, U_UTF8, U_UNICODE, U_ASCII_CP, U_CURRENT};
    int from = formats[in.byte() % 5];
    int to = formats[in.byte() % 5];
    int size = 2 + in.byte() % 64;
    // A 16-bit source needs a whole 16-bit terminator.
    std::vector<char> source(s.begin(), s.end());
    // Pads with two zero bytes, plus one more when the length is odd; e.g. 5 bytes become 8 and 6
    // become 8. The buffer then has an even length and ends in at least two zero bytes.
    source.resize(source.size() + 2 + (source.size() & 1), 0);
    char *out = static_cast<char *>(std::malloc(static_cast<size_t>(size)));
    uconvert(source.data(), from, out, to, size);
    uconvert_size(source.data(), from, to);
    need_uconvert(source.data(), from, to);
    std::free(out);
}

// Rewrites a format so that every conversion takes one argument of one
// kind, and at most 16 conversions remain. The format is rebuilt from the
// characters the engine will read (a stray continuation byte can read as
// '%'), each written in its plain encoding.
std::string shape_format(const std::string &f, char kind)
{
    std::string out;
    int percents = 0;
    const char *p = f.c_str();
    int c;
    while ((c = ugetxc(&p)) != 0) {
        if (c < 0)
            c = '^'; // would be written as one arbitrary byte
        // The 17th '%' ends the format, because every call passes exactly 16 arguments.
        if (c == '%' && ++percents > 16)
            break;
        switch (c) {
        // '*' becomes a digit so no width or precision takes an argument, 'L' becomes 'h' so no
        // long double is read, and 'n' becomes the kind so nothing is written through a pointer.
        case '*': c = '7'; break;
        case 'L': c = 'h'; break;
        case 'n': c = kind; break;
        // For kinds 's' and 'f', every conversion letter becomes that kind. For kind 'd', integer
        // letters and 'c' stay, and string, pointer and float letters become 'd'; e.g. "%s %x"
        // becomes "%d %x".
        case 'd': case 'i': case 'D': case 'u': case 'U': case 'o': case 'x': case 'X': case 'c':
        case 's': case 'p': case 'e': case 'E': case 'f': case 'g': case 'G':
            if (kind == 's' || kind == 'f')
                c = kind;
            else if (c == 's' || c == 'p' || c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G')
                c = 'd';
            break;
        default: break;
        }
        char bytes[8];
        // usetc encodes c into bytes and returns how many bytes it wrote.
        out.append(bytes, static_cast<size_t>(usetc(bytes, c)));
    }
    return out;
}

void formatting(Input &in, const std::string &format, const std::string &arg)
{
    // The buffer gets size + 1 bytes while the size limit passed to uszprintf is size, which may
    // be 0.
    int size = in.byte() % 200;
    char *buf = static_cast<char *>(std::malloc(static_cast<size_t>(size) + 1));
    int i[4];
    for (int &v : i)
        v = in.number();
    const char *s = arg.c_str();
    double d = static_cast<double>(in.number()) * 1e-3;

    std::string fi = shape_format(format, 'd');
    // Sixteen ints repeat i[0..3], one for each conversion shape_format may leave.
    uszprintf(buf, size, fi.c_str(), i[0], i[1], i[2], i[3], i[0], i[1], i[2], i[3], i[0], i[1], i[2], i[3],
              i[0], i[1], i[2], i[3]);
    std::string fs = shape_format(format, 's');
    uszprintf(buf, size, fs.c_str(), s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s);
    std::string fd = shape_format(format, 'f');
    uszprintf(buf, size, fd.c_str(), d, d, d, d, d, d, d, d, d, d, d, d, d, d, d, d);
    int written = -1;
    // A fixed format that does use '*' widths and precisions and '%n'. The remainders keep widths
    // below 100000 or 1000 in size.
    uszprintf(buf, size, "%*.*d|%-*s|%*c|%#0*x|%n", i[0] % 100000, i[1] % 100000, i[2], i[3] % 1000, s, i[1] % 1000,
              i[2], i[0] % 1000, static_cast<unsigned>(i[3]), &written);
    check(written >= 0);
    // With a nonzero limit, the output must end with a terminator inside the limit.
    if (size > 0)
        check(std::strlen(buf) < static_cast<size_t>(size));
    std::free(buf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The order matters: the two texts take their bytes first, and each stage then draws its
    // parameters from the bytes that follow.
    Input in{data, size};
    std::string a = in.text(200);
    std::string b = in.text(40);
    reading(a);
    editing(in, a);
    copies(in, a, b);
    searching(a, b);
    converting(in, a);
    formatting(in, a, b);
    return 0;
}
