// Replacing one colour by another over a whole picture: every pixel of
// exactly the colour found at a start pixel, connected to it or not.
#pragma once

#include <allegro5/allegro.h>

// Gives every pixel of `bitmap` whose four 8-bit channels equal those of
// pixel (x, y) the colour `color`, alpha included. Nothing changes when
// (x, y) lies outside the bitmap or already has that colour. A sub-bitmap is
// treated as a bitmap of its own size. The previous target is current again
// afterwards and the bitmap unlocked.
void color_replace(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color);
