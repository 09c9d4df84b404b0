// PCX images with 8-bit pixels: one plane with a 256-colour palette (index 0
// is transparent) or three colour planes. Both become 32-bit RGBA bitmaps.
#pragma once

#include <allegro5/allegro.h>

// Reads a PCX image from an open file at its current position. Returns a new
// bitmap (made with the current new-bitmap settings) or null when the data is
// not an 8-bit PCX of one or three planes, is damaged or ends early. The file
// is left just after the bytes the image used.
ALLEGRO_BITMAP *load_pcx_f(ALLEGRO_FILE *file);

// Opens `filename` with mode "rb" and reads it with load_pcx_f; null when the
// file cannot be opened or does not decode.
ALLEGRO_BITMAP *load_pcx(const char *filename);
