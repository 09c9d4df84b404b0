// The text layer's formatting engine (uszprintf and friends).
//
// The first pass walks the format and renders every conversion on its own,
// counting the characters of the complete output; the second pass copies
// whatever fits into the caller's buffer. Padding (width, precision zeros) is
// kept as a count and only written out in the second pass, so a huge width
// costs no memory: at most the caller's buffer is filled.
#include "utf8/unicode.h"

#include "utf8/require.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Work area for one floating-point rendering; longer renderings are cut.
const int float_area = 256;

// One piece of output: spaces, head, zeros, tail, spaces.
struct Piece {
    // The number of spaces in front. It is kept as a count, so a huge width never allocates.
    long long lead = 0;
    std::string head;
    // Zeros between head and tail, coming from the precision or from the '0' flag.
    long long zeros = 0;
    std::string tail;
    // Spaces after the tail, used for left justification.
    long long trail = 0;
};

// Flags and numbers of one conversion. A width or precision of -1 means none was given.
struct Spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    long long width = -1;
    long long precision = -1;
    bool long_double = false;
};

// This counts characters, not bytes, since width and %n are measured in characters.
long long chars_of(const std::string &s) { return ustrlen(s.c_str()); }

long long piece_chars(const Piece &p)
{
    return p.lead + chars_of(p.head) + p.zeros + chars_of(p.tail) + p.trail;
}

// usetc writes at most six bytes, so eight are enough.
std::string encode(int c)
{
    char bytes[8];
    int n = usetc(bytes, c);
    return std::string(bytes, static_cast<size_t>(n));
}

// The do-while makes 0 still render as "0". Digits are prepended: 255 in base 16 gives 'f', then
// another 'f', making "ff".
std::string digits(uint64_t value, unsigned base, bool upper)
{
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), set[value % base]);
        value /= base;
    } while (value);
    return out;
}

// Applies the width to a rendering of head (sign or prefix), zeros and tail.
void pad_to_width(Piece &p, const Spec &spec)
{
    // The fill goes after the tail with '-', between head and tail with '0', and otherwise in
    // front; left wins over zero. For %05d of -42, "-" and "42" take 3 characters, so 2 zeros give
    // "-0042".
    long long len = piece_chars(p);
    if (spec.width <= len)
        return;
    long long fill = spec.width - len;
    if (spec.left)
        p.trail = fill;
    else if (spec.zero)
        p.zeros += fill;
    else
        p.lead = fill;
}

// Precision is a minimum digit count, so %.5d of 42 adds 3 zeros.
Piece render_integer(const Spec &spec, std::string sign_or_prefix, const std::string &number)
{
    Piece p;
    p.head = std::move(sign_or_prefix);
    p.tail = number;
    long long len = static_cast<long long>(number.size());
    if (spec.precision > len)
        p.zeros = spec.precision - len;
    pad_to_width(p, spec);
    return p;
}

Piece render_text(const Spec &spec, std::string text)
{
    Piece p;
    p.tail = std::move(text);
    pad_to_width(p, spec);
    return p;
}

// The C library renders the number with the same flags and width. The piece therefore carries no
// pad counts, because the padding is already in its text.
Piece render_float(const Spec &spec, char conversion, va_list &args)
{
    long double ld = 0;
    double d = 0;
    if (spec.long_double)
        ld = va_arg(args, long double);
    else
        d = va_arg(args, double);

    // The rendering is cut to the work area anyway, so width and precision
    // are bounded to it; that also keeps the C library from padding or
    // computing far beyond what can be kept.
    std::string fmt = "%";
    if (spec.left)
        fmt += '-';
    if (spec.plus)
        fmt += '+';
    if (spec.space)
        fmt += ' ';
    if (spec.alternate)
        fmt += '#';
    if (spec.zero)
        fmt += '0';
    // Widths and precisions of 256 and more become 255, the most the work area can hold.
    if (spec.width >= 0)
        fmt += std::to_string(spec.width < float_area ? spec.width : float_area - 1);
    if (spec.precision >= 0)
        fmt += "." + std::to_string(spec.precision < float_area ? spec.precision : float_area - 1);
    if (spec.long_double)
        fmt += 'L';
    fmt += conversion;

    char area[float_area];
    if (spec.long_double)
        std::snprintf(area, sizeof area, fmt.c_str(), ld);
    else
        std::snprintf(area, sizeof area, fmt.c_str(), d);

    // This buffer is twice the work area, since each byte from 0x80 up may take two bytes in
    // UTF-8.
    char converted[float_area * 2];
    Piece p;
    p.tail = uconvert(area, U_ASCII, converted, U_CURRENT, static_cast<int>(sizeof converted));
    return p;
}

// Copies pieces into the buffer while characters fit.
struct Writer {
    char *out;
    // room counts the bytes left for text, excluding the terminator. Once anything fails to fit,
    // full blocks every later write, so no smaller later piece lands after a cut.
    long long room;
    bool full = false;

    void repeat(char c, long long n)
    {
        if (full || n <= 0)
            return;
        // Only the part that fits is written, and the rest marks the writer full.
        long long fit = n < room ? n : room;
        for (long long i = 0; i < fit; i++)
            *out++ = c;
        room -= fit;
        if (fit < n)
            full = true;
    }

    void text(const std::string &s)
    {
        const char *p = s.c_str();
        int c;
        while (!full && (c = ugetxc(&p)) != 0) {
            int w = ucwidth(c);
            // A character is written whole or not at all: with 1 byte of room, a two-byte
            // character sets full.
            if (w > room) {
                full = true;
                break;
            }
            out += usetc(out, c);
            room -= w;
        }
    }

    void piece(const Piece &p)
    {
        repeat(' ', p.lead);
        text(p.head);
        repeat('0', p.zeros);
        text(p.tail);
        repeat(' ', p.trail);
    }
};

// Counts above INT_MAX are reported as INT_MAX.
int clamp_int(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

} // namespace

// The first pass collects pieces and counts their characters. The result is the length of the
// complete output, however little fits: with size 4 and "%s" of "abcdef", buf holds "abc" and 6 is
// returned.
int uvszprintf(char *buf, int size, const char *format, va_list args)
{
    QVGUI_REQUIRE(buf, "buf");
    QVGUI_REQUIRE(format, "format");
    QVGUI_REQUIRE(size >= 0, "size >= 0");

    va_list ap;
    // Arguments are read from the copy ap, which render_float advances through its reference.
    va_copy(ap, args);

    std::vector<Piece> pieces;
    long long count = 0;
    const char *p = format;

    auto add = [&](Piece piece) {
        count += piece_chars(piece);
        pieces.push_back(std::move(piece));
    };
    // A literal counts as one character, whatever its byte length.
    auto add_char = [&](int c) {
        Piece piece;
        piece.tail = encode(c);
        count += 1;
        pieces.push_back(std::move(piece));
    };

    for (;;) {
        int c = ugetxc(&p);
        if (c == 0)
            break;
        if (c != '%') {
            add_char(c);
            continue;
        }
        // "%%" gives one literal percent sign.
        if (*p == '%') {
            p++;
            add_char('%');
            continue;
        }

        Spec spec;
        for (bool more = true; more;) {
            switch (*p) {
            case '-': spec.left = true; p++; break;
            case '+': spec.plus = true; p++; break;
            case ' ': spec.space = true; p++; break;
            case '#': spec.alternate = true; p++; break;
            case '0': spec.zero = true; p++; break;
            default: more = false; break;
            }
        }
        // A '*' width comes from the arguments. A negative value means left justification with its
        // magnitude, so -6 gives a left width of 6.
        if (*p == '*') {
            p++;
            long long w = va_arg(ap, int);
            if (w < 0) {
                spec.left = true;
                w = -w;
            }
            spec.width = w;
        } else if (uisdigit(*p)) {
            long long w = 0;
            while (uisdigit(*p)) {
                w = w * 10 + (*p - '0');
                if (w > INT_MAX)
                    w = INT_MAX;
                p++;
            }
            spec.width = w;
        }
        if (*p == '.') {
            p++;
            if (*p == '*') {
                p++;
                long long pr = va_arg(ap, int);
                // A negative precision argument is taken as 0.
                spec.precision = pr < 0 ? 0 : pr;
            } else if (uisdigit(*p)) {
                long long pr = 0;
                while (uisdigit(*p)) {
                    pr = pr * 10 + (*p - '0');
                    if (pr > INT_MAX)
                        pr = INT_MAX;
                    p++;
                }
                spec.precision = pr;
            }
        }
        // 'h' and 'l' are skipped. Only 'L' changes what is read: a long double for the float
        // conversions.
        while (*p == 'h' || *p == 'l' || *p == 'L') {
            if (*p == 'L')
                spec.long_double = true;
            p++;
        }

        int conversion = ugetxc(&p);
        switch (conversion) {
        case 'd':
        case 'i':
        case 'D': {
            int v = va_arg(ap, int);
            // Negating in 64 bits keeps INT_MIN representable, so -2147483648 gives a magnitude of
            // 2147483648.
            uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(v))
                                       : static_cast<uint64_t>(v);
            std::string sign = v < 0 ? "-" : spec.plus ? "+" : spec.space ? " " : "";
            add(render_integer(spec, sign, digits(magnitude, 10, false)));
            break;
        }
        case 'u':
        case 'U': {
            unsigned v = va_arg(ap, unsigned);
            std::string sign = spec.plus ? "+" : spec.space ? " " : "";
            add(render_integer(spec, sign, digits(v, 10, false)));
            break;
        }
        case 'o': {
            unsigned v = va_arg(ap, unsigned);
            add(render_integer(spec, spec.alternate ? "0" : "", digits(v, 8, false)));
            break;
        }
        case 'x':
        case 'X': {
            unsigned v = va_arg(ap, unsigned);
            add(render_integer(spec, spec.alternate ? "0x" : "", digits(v, 16, conversion == 'X')));
            break;
        }
        case 'p': {
            void *v = va_arg(ap, void *);
            add(render_integer(spec, spec.alternate ? "0x" : "",
                               digits(reinterpret_cast<uintptr_t>(v), 16, false)));
            break;
        }
        case 'c': {
            int v = va_arg(ap, int);
            add(render_text(spec, encode(v)));
            break;
        }
        case 's': {
            const char *v = va_arg(ap, const char *);
            if (!v)
                v = "(null)";
            std::string text = v;
            if (spec.precision >= 0) {
                int limit = clamp_int(spec.precision);
                // Precision counts characters, and uoffset turns it into bytes. "%.1s" therefore
                // keeps both bytes of a two-byte first character.
                text.resize(static_cast<size_t>(uoffset(text.c_str(), limit)));
            }
            add(render_text(spec, std::move(text)));
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            add(render_float(spec, static_cast<char>(conversion), ap));
            break;
        case 'n': {
            int *v = va_arg(ap, int *);
            // This stores the characters counted so far, clamped to int.
            if (v)
                *v = clamp_int(count);
            break;
        }
        // ugetxc has already stepped over the terminator. Stepping back puts p on it again, so the
        // next read returns 0 and ends the loop instead of reading past the string.
        case 0:
            // The format ended inside the conversion.
            p--;
            break;
        default:
            // Not a conversion: the character stands for itself.
            add_char(conversion);
            break;
        }
    }
    va_end(ap);

    if (size > 0) {
        // One byte is kept for the terminator, which is written where the copy stopped. Size 0
        // writes nothing at all.
        Writer writer{buf, static_cast<long long>(size) - 1};
        for (const Piece &piece : pieces) {
            writer.piece(piece);
            if (writer.full)
                break;
        }
        *writer.out = 0;
    }
    return clamp_int(count);
}

int uszprintf(char *buf, int size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = uvszprintf(buf, size, format, args);
    va_end(args);
    return n;
}

int usprintf(char *buf, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // INT_MAX sets no practical bound, so buf must hold the whole output.
    int n = uvszprintf(buf, INT_MAX, format, args);
    va_end(args);
    return n;
}
