// Scan-line flood fill: replaces the 4-connected region of one colour around
// a start pixel by another colour, a whole run of pixels at a time. Works on
// any bitmap; a sub-bitmap is filled as a bitmap of its own size, so the fill
// stops at its edges.
#pragma once

#include <allegro5/allegro.h>
#include <stdint.h>

#define FLOOD_SEGMENT_USED 1
#define FLOOD_SEGMENT_CHECK_ABOVE 2
#define FLOOD_SEGMENT_CHECK_BELOW 4

// One filled run of a row.
struct FLOOD_SEGMENT {
    uint16_t flags;
    int16_t left;  // first column
    int16_t right; // last column (inclusive)
    int16_t y;
    int32_t next;  // index of the next run of the same row, 0 for none
};

// The run table, kept from one fill to the next: entry r is the first run
// found on row r; further runs of a row are appended and chained by `next`.
extern FLOOD_SEGMENT *flood_scratch;
extern int flood_scratch_size; // bytes allocated
extern int flood_count;        // entries in use

// Fills the region around (x, y) with `color`. Nothing changes when the
// start point lies outside the bitmap or already has that colour, or when the
// bitmap is larger than 32767 pixels either way. The previous target is
// current again afterwards and the bitmap unlocked.
void flood_fill(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color);

// True when both colours agree in all four 8-bit channels.
bool same_color(ALLEGRO_COLOR a, ALLEGRO_COLOR b);

// Fills the run of `src` pixels through (x, y) of row y with `color` and
// records it in the run table. Returns the first column after the border
// pixel that ended the run, or x + 1 when (x, y) does not have colour `src`.
// Called by flood_fill only, while it holds the bitmap locked as the target,
// with its source and fill colours.
int flooder(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR src, ALLEGRO_COLOR color);

// Makes the run table hold at least `size` bytes, keeping its contents.
void _grow_scratch_mem(int size);
