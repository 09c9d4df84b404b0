// Colours as their four bytes (red, green, blue, straight alpha) and as hex
// text: what the colour editor shows and settings.ini keeps.
#pragma once

#include <allegro5/allegro.h>
#include <stddef.h>

// Reads a colour written in hex: six or eight hex digits (red, green, blue
// and, with eight, alpha; six mean opaque), upper or lower case, with or
// without one '#' in front. Spaces and tabs around it are ignored. Anything
// else is no colour: false, and rgba is left alone.
bool app_parse_hex_color(const char *text, unsigned char rgba[4]);

// Writes a colour as eight lower-case hex digits ("7b2d4380") into `out`,
// which holds at least 9 bytes.
void app_format_hex_color(const unsigned char rgba[4], char *out, size_t size);

// An Allegro colour as its four bytes and back, exactly.
void app_color_bytes(ALLEGRO_COLOR color, unsigned char rgba[4]);
ALLEGRO_COLOR app_color_from_bytes(const unsigned char rgba[4]);
