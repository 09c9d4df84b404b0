// Character classes and simple case mapping of the text layer.
#include "utf8/unicode.h"

#include <algorithm>
#include <iterator>

namespace {

struct UCASE_PAIR {
    int from, to;
};

#include "utf8/unicode_case_table.inc"

// Binary search over the table by from, so the table must be sorted ascending by from; a code with
// no entry, for example 0x41 when absent, comes back unchanged.
template <size_t N> int map_case(const UCASE_PAIR (&table)[N], int c)
{
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
                               [](const UCASE_PAIR &p, int v) { return p.from < v; });
    if (it != std::end(table) && it->from == c)
        return it->to;
    return c;
}

} // namespace

int utolower(int c) { return map_case(ucase_lower, c); }

int utoupper(int c) { return map_case(ucase_upper, c); }

// Accepts the ASCII controls tab through carriage return (9 to 13), space, and the listed Unicode
// space and separator codes.
int uisspace(int c)
{
    return (c >= 9 && c <= 13) || c == ' ' || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x202F || c == 0x3000;
}

// Only ASCII '0' to '9' count.
int uisdigit(int c) { return c >= '0' && c <= '9'; }
