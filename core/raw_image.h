// Raw palette images: a 16-bit little-endian width and height, then one
// palette index per pixel, rows top to bottom. The colours come from the
// resource palette set by the caller.
#pragma once

#include <allegro5/allegro.h>

// 256 entries of red, green, blue (768 bytes), or null when none is set. The
// palette is not copied: the caller keeps it alive while raw images load.
extern const unsigned char *pello_resource_palette;

// Sets the resource palette (null clears it) and returns it.
const unsigned char *pello_set_resource_palette(const unsigned char *palette);

// Reads a raw palette image at the file's current position. With `option`
// above 0 index 0 is transparent, (0, 0, 0, 0); otherwise every pixel is
// opaque. Null when no palette is set, a size is zero, negative or too large,
// the file ends before the last pixel (checked against the file's size before
// anything is allocated when the size is known), or the bitmap cannot be
// made or written.
ALLEGRO_BITMAP *pello_load_raw_image_f(ALLEGRO_FILE *file, int option);
