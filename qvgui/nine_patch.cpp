// Nine-patch bitmaps: marker reading, layout and drawing.
#include "qvgui/nine_patch.h"

#include "qvf/image_size.h"

#include <cstring>

namespace {

// Kinds a border pixel can be read as. MARKER_END never comes from a pixel: read_axis uses it at
// the last border position to close the final span.
enum Marker { MARKER_STRETCH, MARKER_FIXED, MARKER_END, MARKER_BAD };

struct Rgba {
    unsigned char r, g, b, a;
};

// Reads one pixel as 8-bit channels; create_nine_patch_bitmap holds a read-only lock on the image
// while the markers are read.
Rgba pixel(ALLEGRO_BITMAP *image, int x, int y)
{
    Rgba c;
    al_unmap_rgba(al_get_pixel(image, x, y), &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool is_black(Rgba c) { return c.a == 255 && c.r == 0 && c.g == 0 && c.b == 0; }
bool is_white(Rgba c) { return c.a == 255 && c.r == 255 && c.g == 255 && c.b == 255; }
bool is_clear(Rgba c) { return c.a == 0; }

// Only opaque black stretches and only fully clear or opaque white is fixed. Any other colour,
// half-transparent black included, makes the whole image fail.
Marker classify(Rgba c)
{
    if (is_black(c))
        return MARKER_STRETCH;
    if (is_clear(c) || is_white(c))
        return MARKER_FIXED;
    return MARKER_BAD;
}

// Capacity starts at 8 and doubles. If the realloc fails, the old block stays in axis->spans, so
// free_record can still free it.
bool append_span(NINE_PATCH_AXIS *axis, int *capacity, const NINE_PATCH_SPAN &span)
{
    if (axis->count == *capacity) {
        int grown = *capacity ? *capacity * 2 : 8;
        void *spans = al_realloc(axis->spans, sizeof(NINE_PATCH_SPAN) * static_cast<size_t>(grown));
        if (!spans)
            return false;
        axis->spans = static_cast<NINE_PATCH_SPAN *>(spans);
        *capacity = grown;
    }
    axis->spans[axis->count++] = span;
    return true;
}

// Reads the markers of the top row (horizontal) or the left column.
bool read_axis(ALLEGRO_BITMAP *image, bool horizontal, NINE_PATCH_AXIS *axis)
{
    int length = horizontal ? al_get_bitmap_width(image) : al_get_bitmap_height(image);
    int capacity = 0;
    int stretch_total = 0;
    int previous = -1;
    int start = 0;
    // Walks the inner pixels 1 to length-2, plus one extra step at length-1 that counts as
    // MARKER_END. A span is closed whenever the marker changes, so the last open span is always
    // closed.
    for (int i = 1; i <= length - 1; i++) {
        Marker state = MARKER_END;
        if (i < length - 1) {
            state = classify(horizontal ? pixel(image, i, 0) : pixel(image, 0, i));
            if (state == MARKER_BAD)
                return false;
        }
        if (state == previous)
            continue;
        if (previous != -1) {
            // Offsets are in source pixels, counting the one-pixel border. Stretching spans get a
            // placeholder ratio of 1.0, which is replaced once stretch_total is known.
            NINE_PATCH_SPAN span = {start, i - start, 0, 0, previous == MARKER_STRETCH ? 1.0f : 0.0f};
            if (!append_span(axis, &capacity, span))
                return false;
            if (previous == MARKER_STRETCH)
                stretch_total += span.length;
        }
        start = i;
        previous = state;
    }
    // Shrinking to the exact count is optional: if it fails, the larger block is still valid.
    if (axis->count > 0 && axis->count < capacity) {
        void *trimmed = al_realloc(axis->spans, sizeof(NINE_PATCH_SPAN) * static_cast<size_t>(axis->count));
        if (trimmed)
            axis->spans = static_cast<NINE_PATCH_SPAN *>(trimmed);
    }
    // fixed is the inner length that never stretches, and so the smallest size that can be drawn.
    // Example: width 12 with fixed 1-3, black 4-7, fixed 8-10 gives spans {1,3}, {4,4} and {8,3},
    // stretch_total 4 and fixed 6.
    axis->fixed = length - 2 - stretch_total;
    // With no stretching span, no ratio is 1.0, so a stretch_total of 0 is never divided by.
    for (int i = 0; i < axis->count; i++)
        if (axis->spans[i].ratio == 1.0f)
            axis->spans[i].ratio = static_cast<float>(axis->spans[i].length) / static_cast<float>(stretch_total);
    return true;
}

// Reads one padding side pair from the bottom row or the right column.
bool read_padding(ALLEGRO_BITMAP *image, bool horizontal, int *first, int *second)
{
    int length = horizontal ? al_get_bitmap_width(image) : al_get_bitmap_height(image);
    int other = horizontal ? al_get_bitmap_height(image) : al_get_bitmap_width(image);
    *first = -1;
    *second = -1;
    // first is the inner offset of the first black pixel. second counts from the pixel after the
    // black run to the inner end. Example: width 12 with black at 3-8 gives first 2 and second
    // 12-9-1=2. A second black run fails, and no black leaves both at -1. The corner at length-1
    // is already known to be clear or white, so a run ending at length-2 gives second 0.
    for (int i = 1; i <= length - 1; i++) {
        Rgba c = horizontal ? pixel(image, i, other - 1) : pixel(image, other - 1, i);
        if (is_black(c)) {
            if (*first != -1 && *second != -1)
                return false;
            if (*first == -1)
                *first = i - 1;
        } else if (is_clear(c) || is_white(c)) {
            if (*first != -1 && *second == -1)
                *second = length - i - 1;
        }
    }
    return true;
}

bool corner_ok(ALLEGRO_BITMAP *image, int x, int y)
{
    Rgba c = pixel(image, x, y);
    return is_clear(c) || is_white(c);
}

void free_record(NINE_PATCH_BITMAP *p)
{
    if (p->mutex)
        al_destroy_mutex(p->mutex);
    al_free(p->h.spans);
    al_free(p->v.spans);
    al_free(p);
}

// Lays out one axis for a drawing length.
void layout_axis(NINE_PATCH_AXIS *axis, int length)
{
    // Each stretching span takes the floor of its share of the free space. Example: fixed 6,
    // ratios .6 and .4, length 20: space is 14, the shares are 8 and 5, and 1 is left over.
    int space = length - axis->fixed;
    int remaining = space;
    int position = 0;
    int last = 0;
    for (int i = 0; i < axis->count; i++) {
        NINE_PATCH_SPAN &span = axis->spans[i];
        span.dest_offset = position;
        if (span.ratio == 0.0f) {
            span.dest_length = span.length;
        } else {
            span.dest_length = static_cast<int>(span.ratio * static_cast<float>(space));
            remaining -= span.dest_length;
            last = i;
        }
        position += span.dest_length;
    }
    // The leftover pixels go to the last stretching span, and the span after it is moved along.
    // With no stretching span, last stays 0, so the first span takes the whole difference.
    if (remaining != 0 && axis->count > 0) {
        axis->spans[last].dest_length += remaining;
        if (last + 1 < axis->count)
            axis->spans[last + 1].dest_offset += remaining;
    }
}

} // namespace

NINE_PATCH_BITMAP *create_nine_patch_bitmap(ALLEGRO_BITMAP *image, bool owns)
{
    if (!image)
        return nullptr;
    // Zeroed so that the counts, the span arrays and the cached size all start at zero, which
    // free_record and the first draw rely on.
    NINE_PATCH_BITMAP *p = static_cast<NINE_PATCH_BITMAP *>(al_malloc(sizeof(NINE_PATCH_BITMAP)));
    if (!p)
        return nullptr;
    std::memset(p, 0, sizeof *p);
    p->bitmap = image;
    p->owns_bitmap = owns;
    p->mutex = al_create_mutex();
    int w = al_get_bitmap_width(image);
    int h = al_get_bitmap_height(image);
    p->width = w - 2;
    p->height = h - 2;

    // The markers are read whether or not the lock succeeded; the lock is released only if it was
    // taken.
    bool locked = al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READONLY) != nullptr;
    // The corners are checked before read_padding, which reads the corner pixel as the end of its
    // run.
    bool ok = p->width > 0 && p->height > 0 && corner_ok(image, 0, 0) &&
              corner_ok(image, w - 1, 0) && corner_ok(image, 0, h - 1) && corner_ok(image, w - 1, h - 1) &&
              read_padding(image, true, &p->padding.left, &p->padding.right) &&
              read_padding(image, false, &p->padding.top, &p->padding.bottom) &&
              read_axis(image, true, &p->h) && read_axis(image, false, &p->v);
    if (locked)
        al_unlock_bitmap(image);
    // Only the record is freed here; the image stays with the caller, as load_nine_patch_bitmap
    // shows by destroying it.
    if (!ok) {
        free_record(p);
        return nullptr;
    }
    return p;
}

NINE_PATCH_BITMAP *load_nine_patch_bitmap(const char *filename)
{
    if (!filename)
        return nullptr;
    // Images past the framework's record limits are refused before decoding.
    ALLEGRO_BITMAP *image = qvf_load_bitmap_checked(filename);
    if (!image)
        return nullptr;
    NINE_PATCH_BITMAP *p = create_nine_patch_bitmap(image, true);
    if (!p)
        al_destroy_bitmap(image);
    return p;
}

void draw_nine_patch_bitmap(NINE_PATCH_BITMAP *p, ALLEGRO_COLOR tint, int x, int y, int w, int h)
{
    // Sizes below the fixed total on either axis draw nothing.
    if (!p || w < p->h.fixed || h < p->v.fixed)
        return;
    // At natural size the inner region is copied directly, without layout or the mutex.
    if (w == p->width && h == p->height) {
        al_draw_tinted_bitmap_region(p->bitmap, tint, 1, 1, p->width, p->height, x, y, 0);
        return;
    }
    // The layout lives in the shared spans' dest fields and is recomputed only when the size
    // changes. The mutex keeps concurrent draws from mixing two layouts.
    if (p->mutex)
        al_lock_mutex(p->mutex);
    if (w != p->cached_w || h != p->cached_h) {
        layout_axis(&p->h, w);
        layout_axis(&p->v, h);
        p->cached_w = w;
        p->cached_h = h;
    }
    // Drawing is held only if it is not already held, so a caller's own batch is not ended here.
    bool hold = !al_is_bitmap_drawing_held();
    if (hold)
        al_hold_bitmap_drawing(true);
    for (int r = 0; r < p->v.count; r++) {
        const NINE_PATCH_SPAN &row = p->v.spans[r];
        if (row.dest_length <= 0)
            continue;
        for (int c = 0; c < p->h.count; c++) {
            const NINE_PATCH_SPAN &col = p->h.spans[c];
            if (col.dest_length <= 0)
                continue;
            al_draw_tinted_scaled_bitmap(p->bitmap, tint, col.offset, row.offset, col.length, row.length,
                                         x + col.dest_offset, y + row.dest_offset, col.dest_length,
                                         row.dest_length, 0);
        }
    }
    if (hold)
        al_hold_bitmap_drawing(false);
    if (p->mutex)
        al_unlock_mutex(p->mutex);
}

ALLEGRO_BITMAP *create_bitmap_from_nine_patch(NINE_PATCH_BITMAP *p, int w, int h)
{
    if (!p || w <= 0 || h <= 0)
        return nullptr;
    ALLEGRO_BITMAP *bitmap = al_create_bitmap(w, h);
    if (!bitmap)
        return nullptr;
    ALLEGRO_STATE state;
    // The caller's target bitmap and blender are restored before returning.
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
    al_set_target_bitmap(bitmap);
    // The parts do not overlap: copy them as they are, whatever blending
    // the caller has set.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    draw_nine_patch_bitmap(p, al_map_rgba(255, 255, 255, 255), 0, 0, w, h);
    al_restore_state(&state);
    return bitmap;
}

int get_nine_patch_bitmap_width(const NINE_PATCH_BITMAP *p) { return p->width; }
int get_nine_patch_bitmap_height(const NINE_PATCH_BITMAP *p) { return p->height; }
int get_nine_patch_bitmap_min_width(const NINE_PATCH_BITMAP *p) { return p->h.fixed; }
int get_nine_patch_bitmap_min_height(const NINE_PATCH_BITMAP *p) { return p->v.fixed; }
ALLEGRO_BITMAP *get_nine_patch_bitmap_source(const NINE_PATCH_BITMAP *p) { return p->bitmap; }

void get_nine_patch_padding(const NINE_PATCH_BITMAP *p, NINE_PATCH_PADDING *out)
{
    *out = p->padding;
}

// The source image is destroyed only when the record owns it, as it does when created by
// load_nine_patch_bitmap.
void destroy_nine_patch_bitmap(NINE_PATCH_BITMAP *p)
{
    if (!p)
        return;
    if (p->owns_bitmap && p->bitmap)
        al_destroy_bitmap(p->bitmap);
    free_record(p);
}
