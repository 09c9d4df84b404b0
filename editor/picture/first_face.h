// Reading only the first face (the Normal face) of a PNG avatar: what the
// preview needs, without decoding the other three faces into memory.
#pragma once

#include <allegro5/allegro.h>

// Reads the left quarter (the first face: a quarter of the width rounded
// down, the whole height) of the PNG avatar `filename` into a new bitmap,
// with the pixels exactly as pello_load_avatar gives them (as stored: no
// gamma correction; palettes, grey, 16-bit channels and transparency made
// RGBA as Allegro's PNG reader makes them), row by row, keeping only the
// face's columns. The file's stated size is checked against the avatar
// limits first, as pello_load_avatar does. Sets `*handled` to false (and
// returns null) when the file is not one this reader takes (not a PNG, or
// new bitmaps would have premultiplied alpha), so the caller can load the
// whole avatar instead; otherwise null means the avatar does not load.
ALLEGRO_BITMAP *pello_load_first_face_png(const char *filename, bool *handled);
