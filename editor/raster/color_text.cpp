// Colours as their four bytes and as hex text.
#include "editor/raster/color_text.h"

#include <stdio.h>

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t';
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool app_parse_hex_color(const char *text, unsigned char rgba[4])
{
    if (!text)
        return false;
    while (is_space(*text))
        text++;
    if (*text == '#')
        text++;
    int digits[8];
    int n = 0;
    // Each digit is kept as its value; a ninth digit is refused before it would overrun digits, so
    // "#123456789" fails.
    for (; hex_digit(*text) >= 0; text++) {
        if (n == 8)
            return false;
        digits[n++] = hex_digit(*text);
    }
    while (is_space(*text))
        text++;
    // Other trailing text, or a count other than six or eight, fails before rgba is written, so
    // the caller's bytes stay as they were.
    if (*text || (n != 6 && n != 8))
        return false;
    // Digits pair high nibble first: "7b2d43" gives 7*16+11 = 123, 2*16+13 = 45, 4*16+3 = 67, and
    // alpha 255.
    for (int i = 0; i < 3; i++)
        rgba[i] = static_cast<unsigned char>(digits[2 * i] * 16 + digits[2 * i + 1]);
    rgba[3] = n == 8 ? static_cast<unsigned char>(digits[6] * 16 + digits[7]) : 255;
    return true;
}

void app_format_hex_color(const unsigned char rgba[4], char *out, size_t size)
{
    // %02x pads every byte to two digits, so the text is eight characters and a terminator; a
    // smaller size truncates it.
    snprintf(out, size, "%02x%02x%02x%02x", rgba[0], rgba[1], rgba[2], rgba[3]);
}

void app_color_bytes(ALLEGRO_COLOR color, unsigned char rgba[4])
{
    al_unmap_rgba(color, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
}

ALLEGRO_COLOR app_color_from_bytes(const unsigned char rgba[4])
{
    return al_map_rgba(rgba[0], rgba[1], rgba[2], rgba[3]);
}
