// Nine-patch bitmaps: an image with a one-pixel ring of markers saying which
// rows and columns stretch, so one small image draws at any size at least as
// large as its fixed parts. The bottom row and right column give the content
// padding.
#pragma once

#include <allegro5/allegro.h>

// One run of equal markers along one axis.
struct NINE_PATCH_SPAN {
    int offset;      // first source pixel of the run (image coordinates)
    int length;      // source length
    int dest_offset; // start in the last layout, relative to the drawing position
    int dest_length; // length in the last layout
    float ratio;     // share of the axis' stretchable pixels; 0 for a fixed run
};

struct NINE_PATCH_AXIS {
    NINE_PATCH_SPAN *spans;
    int count;
    int fixed; // total length of the fixed runs: the smallest drawable size
};

struct NINE_PATCH_PADDING {
    int top, right, bottom, left;
};

struct NINE_PATCH_BITMAP {
    ALLEGRO_BITMAP *bitmap;
    NINE_PATCH_AXIS h, v;
    NINE_PATCH_PADDING padding;
    bool owns_bitmap;
    int width, height;
    int cached_w, cached_h;
    ALLEGRO_MUTEX *mutex;
};

NINE_PATCH_BITMAP *create_nine_patch_bitmap(ALLEGRO_BITMAP *image, bool owns);
NINE_PATCH_BITMAP *load_nine_patch_bitmap(const char *filename);
void draw_nine_patch_bitmap(NINE_PATCH_BITMAP *p, ALLEGRO_COLOR tint, int x, int y, int w, int h);
ALLEGRO_BITMAP *create_bitmap_from_nine_patch(NINE_PATCH_BITMAP *p, int w, int h);
int get_nine_patch_bitmap_width(const NINE_PATCH_BITMAP *p);
int get_nine_patch_bitmap_height(const NINE_PATCH_BITMAP *p);
int get_nine_patch_bitmap_min_width(const NINE_PATCH_BITMAP *p);
int get_nine_patch_bitmap_min_height(const NINE_PATCH_BITMAP *p);
ALLEGRO_BITMAP *get_nine_patch_bitmap_source(const NINE_PATCH_BITMAP *p);
void get_nine_patch_padding(const NINE_PATCH_BITMAP *p, NINE_PATCH_PADDING *out);
void destroy_nine_patch_bitmap(NINE_PATCH_BITMAP *p);
