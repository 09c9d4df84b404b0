// Scan-line flood fill with a table of filled runs.
//
// A fill writes the run through the start pixel, then looks at the rows
// below and above each run it has written, the latest first: each stretch of
// the source colour met there becomes a new run of the table. Visiting the
// newest run first keeps the rows being read in the cache, which matters most
// in narrow winding regions made of many short runs. Filled pixels no longer
// have the source colour, so no pixel is filled twice and the fill ends.
#include "editor/flood_fill.h"

#include <limits.h>
#include <string.h>

FLOOD_SEGMENT *flood_scratch = nullptr;
int flood_scratch_size = 0;
int flood_count = 0;

// The last run of each row, so that recording a run need not walk the row's
// chain; sized with the run table's first `height` entries.
static int *flood_row_tail = nullptr;
static int flood_row_tail_size = 0;

// The runs whose neighbour rows are still to be looked at, taken last in,
// first out: the fill follows a corridor to its end while the rows it just
// wrote are still in the cache, instead of sweeping the whole table in
// passes. An entry carries what looking around its run needs, so the table
// is only written during a fill, and the run it was found from: those pixels
// of that row are filled already and need no second look.
struct FLOOD_PENDING {
    int32_t entry; // in the run table
    int16_t left, right, y;
    int16_t from_left, from_right; // from_left > from_right for none
    int16_t from_y;
};
static FLOOD_PENDING *flood_stack = nullptr;
static int flood_stack_size = 0; // entries allocated
static int flood_stack_count = 0;

static bool reserve_stack()
{
    if (flood_stack_count < flood_stack_size)
        return true;
    if (flood_stack_size > INT_MAX / 2 / static_cast<int>(sizeof(FLOOD_PENDING)))
        return false;
    const int grown = flood_stack_size ? flood_stack_size * 2 : 1024;
    void *stack = al_realloc(flood_stack, sizeof(FLOOD_PENDING) * static_cast<size_t>(grown));
    if (!stack)
        return false;
    flood_stack = static_cast<FLOOD_PENDING *>(stack);
    flood_stack_size = grown;
    return true;
}

// Chains every run after the first of its row behind the one before it, in
// the order of the table. A fill appends runs without chaining them (that
// would touch an old entry for every new one) and chains them all at its end.
static void chain_rows(int height)
{
    for (int r = 0; r < height; r++)
        flood_row_tail[r] = r;
    for (int i = height; i < flood_count; i++) {
        const int y = flood_scratch[i].y;
        flood_scratch[flood_row_tail[y]].next = i;
        flood_row_tail[y] = i;
    }
}

#define FLOOD_MAX_SIDE 32767

bool same_color(ALLEGRO_COLOR a, ALLEGRO_COLOR b)
{
    unsigned char ar, ag, ab, aa, br, bg, bb, ba;
    al_unmap_rgba(a, &ar, &ag, &ab, &aa);
    al_unmap_rgba(b, &br, &bg, &bb, &ba);
    return ar == br && ag == bg && ab == bb && aa == ba;
}

void _grow_scratch_mem(int size)
{
    if (size <= flood_scratch_size)
        return;
    // Grow by doubling so that a fill of many runs costs few copies.
    long long wanted = static_cast<long long>(flood_scratch_size) * 2;
    if (wanted < size)
        wanted = size;
    if (wanted > INT_MAX)
        wanted = INT_MAX;
    void *table = al_realloc(flood_scratch, static_cast<size_t>(wanted));
    if (!table)
        return;
    flood_scratch = static_cast<FLOOD_SEGMENT *>(table);
    flood_scratch_size = static_cast<int>(wanted);
}

// Empties the run table and gives it one untouched entry per row (marked
// with the start row, matching no column).
static bool reset_table(int height, int start_y)
{
    al_free(flood_scratch);
    flood_scratch = nullptr;
    flood_scratch_size = 0;
    flood_count = 0;
    _grow_scratch_mem(height * static_cast<int>(sizeof(FLOOD_SEGMENT)));
    if (flood_scratch_size < height * static_cast<int>(sizeof(FLOOD_SEGMENT)))
        return false;
    if (flood_row_tail_size < height) {
        int *tail = static_cast<int *>(al_realloc(flood_row_tail, sizeof(int) * static_cast<size_t>(height)));
        if (!tail)
            return false;
        flood_row_tail = tail;
        flood_row_tail_size = height;
    }
    flood_stack_count = 0;
    for (int r = 0; r < height; r++) {
        FLOOD_SEGMENT &s = flood_scratch[r];
        s.flags = 0;
        s.left = 32767;
        s.right = -32768;
        s.y = static_cast<int16_t>(start_y);
        s.next = 0;
        flood_row_tail[r] = r;
    }
    flood_count = height;
    return true;
}

namespace {

// Pixels reached through Allegro's pixel functions, compared as 8-bit RGBA.
// The bitmap is the target (and normally locked).
struct ColorPixels {
    ALLEGRO_BITMAP *bitmap;
    ALLEGRO_COLOR fill;
    uint32_t key(int x, int y) const
    {
        unsigned char r, g, b, a;
        al_unmap_rgba(al_get_pixel(bitmap, x, y), &r, &g, &b, &a);
        return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
               static_cast<uint32_t>(a) << 24;
    }
    void fill_run(int left, int right, int y) const
    {
        for (int x = left; x <= right; x++)
            al_put_pixel(x, y, fill);
    }
    void prefetch(int, int) const {}
};

// Pixels of a locked bitmap whose format packs 8-bit red, green, blue and
// alpha into 32 bits: equal raw values are equal colours, so pixels are
// compared and written as words.
struct RawPixels {
    uint8_t *data;
    int pitch;
    uint32_t fill;
    uint32_t *row(int y) const { return reinterpret_cast<uint32_t *>(data + static_cast<ptrdiff_t>(y) * pitch); }
    uint32_t key(int x, int y) const { return row(y)[x]; }
    void fill_run(int left, int right, int y) const
    {
        uint32_t *p = row(y);
        for (int x = left; x <= right; x++)
            p[x] = fill;
    }
    void prefetch(int x, int y) const { __builtin_prefetch(row(y) + x); }
};

bool raw_format(int format)
{
    return format == ALLEGRO_PIXEL_FORMAT_ARGB_8888 || format == ALLEGRO_PIXEL_FORMAT_RGBA_8888 ||
           format == ALLEGRO_PIXEL_FORMAT_ABGR_8888 || format == ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE;
}

template <class Pixels>
struct Flood {
    const Pixels &pixels;
    int width, height;
    uint32_t src;
    bool failed;
    bool follow; // runs recorded go on the stack and are chained at the end

    // Appends a run to the table as the last run of row y. When the fill
    // follows it, the run goes on the stack with its rows to look at
    // (`from_left` and `from_right` are the columns of the run of row
    // `from_y` it was found from) and its entry only says it is used.
    void record(int y, int left, int right, int from_left, int from_right, int from_y)
    {
        int index = y;
        if (flood_scratch[y].flags != 0) {
            const int n = flood_count;
            if (n >= INT_MAX / static_cast<int>(sizeof(FLOOD_SEGMENT)) - 1) {
                failed = true;
                return;
            }
            if (flood_scratch_size < (n + 1) * static_cast<int>(sizeof(FLOOD_SEGMENT)))
                _grow_scratch_mem((n + 1) * static_cast<int>(sizeof(FLOOD_SEGMENT)));
            if (flood_scratch_size < (n + 1) * static_cast<int>(sizeof(FLOOD_SEGMENT))) {
                failed = true; // out of memory: the run is written but not followed
                return;
            }
            if (!follow) {
                flood_scratch[flood_row_tail[y]].next = n;
                flood_row_tail[y] = n;
            }
            flood_count = n + 1;
            index = n;
        } else if (!follow) {
            flood_row_tail[y] = y;
        }
        uint16_t look = 0;
        if (y > 0)
            look |= FLOOD_SEGMENT_CHECK_ABOVE;
        if (y + 1 < height)
            look |= FLOOD_SEGMENT_CHECK_BELOW;
        FLOOD_SEGMENT &s = flood_scratch[index];
        s.flags = FLOOD_SEGMENT_USED;
        s.y = static_cast<int16_t>(y);
        s.next = 0;
        s.left = static_cast<int16_t>(left);
        s.right = static_cast<int16_t>(right);
        if (!follow) {
            s.flags |= look;
        } else if (look) {
            // The row on the far side from the run it came from is the one
            // most likely not in the cache yet: fetch it while other work goes on.
            const int beyond = y + (y - from_y);
            if (from_left <= from_right && beyond >= 0 && beyond < height)
                pixels.prefetch(left, beyond);
            if (!reserve_stack()) {
                s.flags |= look; // out of memory: its rows stay to be looked at
                failed = true;
                return;
            }
            flood_stack[flood_stack_count++] = {index,
                                                static_cast<int16_t>(left),
                                                static_cast<int16_t>(right),
                                                static_cast<int16_t>(y),
                                                static_cast<int16_t>(from_left),
                                                static_cast<int16_t>(from_right),
                                                static_cast<int16_t>(from_y)};
        }
    }

    // Fills and records the run through (x, y).
    int run(int x, int y, int from_left = 1, int from_right = 0, int from_y = 0)
    {
        if (pixels.key(x, y) != src)
            return x + 1;
        int l = x - 1;
        while (l >= 0 && pixels.key(l, y) == src)
            l--;
        l++;
        int r = x + 1;
        while (r < width && pixels.key(r, y) == src)
            r++;
        r--;
        pixels.fill_run(l, r, y);
        record(y, l, r, from_left, from_right, from_y);
        return r + 2;
    }

    // Fills every stretch of the source colour in row r between columns a
    // and b, each new run remembering the run of row `from_y` from
    // `from_left` to `from_right` it was found from. A pixel of a run already filled no longer has
    // the source colour, so looking at the pixel answers what the run table
    // would.
    void check_line(int r, int a, int b, int from_left, int from_right, int from_y)
    {
        int x = a;
        while (x <= b && !failed) {
            if (pixels.key(x, r) == src)
                x = run(x, r, from_left, from_right, from_y);
            else
                x++;
        }
    }

    // Row r between columns a and b, less the columns `skip_left` to
    // `skip_right`, which hold a filled run; new runs are found from the run
    // of row `from_y` between `from_left` and `from_right`.
    void check_line_around(int r, int a, int b, int skip_left, int skip_right, int from_left, int from_right,
                           int from_y)
    {
        if (skip_left > skip_right || skip_right < a || skip_left > b) {
            check_line(r, a, b, from_left, from_right, from_y);
            return;
        }
        if (a < skip_left)
            check_line(r, a, skip_left - 1, from_left, from_right, from_y);
        if (skip_right < b)
            check_line(r, skip_right + 1, b, from_left, from_right, from_y);
    }

    // Looks below and above every run on the stack, the last one first, until
    // no run is left to look around. The columns of the run a run was found
    // from are filled already, so that stretch of its row is passed over.
    void spread()
    {
        while (flood_stack_count > 0 && !failed) {
            const FLOOD_PENDING p = flood_stack[--flood_stack_count];
            const int below = p.y + 1, above = p.y - 1;
            if (below < height) {
                if (p.from_y == below)
                    check_line_around(below, p.left, p.right, p.from_left, p.from_right, p.left, p.right, p.y);
                else
                    check_line(below, p.left, p.right, p.left, p.right, p.y);
            }
            if (above >= 0 && !failed) {
                if (p.from_y == above)
                    check_line_around(above, p.left, p.right, p.from_left, p.from_right, p.left, p.right, p.y);
                else
                    check_line(above, p.left, p.right, p.left, p.right, p.y);
            }
        }
        // Out of memory: the runs not looked around say so in their flags.
        while (flood_stack_count > 0) {
            const FLOOD_PENDING p = flood_stack[--flood_stack_count];
            FLOOD_SEGMENT &s = flood_scratch[p.entry];
            if (p.y > 0)
                s.flags |= FLOOD_SEGMENT_CHECK_ABOVE;
            if (p.y + 1 < height)
                s.flags |= FLOOD_SEGMENT_CHECK_BELOW;
        }
        chain_rows(height);
    }
};

template <class Pixels>
void fill_from(const Pixels &pixels, int width, int height, int x, int y, uint32_t src)
{
    Flood<Pixels> flood{pixels, width, height, src, false, true};
    flood.run(x, y);
    flood.spread();
}

} // namespace

void flood_fill(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color)
{
    if (!bitmap)
        return;
    const int width = al_get_bitmap_width(bitmap), height = al_get_bitmap_height(bitmap);
    if (width > FLOOD_MAX_SIDE || height > FLOOD_MAX_SIDE)
        return; // runs are stored in 16 bits
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(bitmap);
    ALLEGRO_LOCKED_REGION *locked = al_lock_bitmap(bitmap, al_get_bitmap_format(bitmap), ALLEGRO_LOCK_READWRITE);
    if (!locked) {
        al_restore_state(&state);
        return;
    }
    if (x >= 0 && y >= 0 && x < width && y < height) {
        const ALLEGRO_COLOR src = al_get_pixel(bitmap, x, y);
        if (!same_color(src, color) && reset_table(height, y)) {
            if (raw_format(locked->format)) {
                // The fill colour in the bitmap's own format: written once
                // and read back, then the start pixel is put back.
                RawPixels raw{static_cast<uint8_t *>(locked->data), locked->pitch, 0};
                const uint32_t src_raw = raw.key(x, y);
                al_put_pixel(x, y, color);
                raw.fill = raw.key(x, y);
                raw.row(y)[x] = src_raw;
                fill_from(raw, width, height, x, y, src_raw);
            } else {
                ColorPixels pixels{bitmap, color};
                fill_from(pixels, width, height, x, y, pixels.key(x, y));
            }
        }
    }
    al_unlock_bitmap(bitmap);
    al_restore_state(&state);
}

int flooder(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR src, ALLEGRO_COLOR color)
{
    if (!bitmap)
        return x + 1;
    const int width = al_get_bitmap_width(bitmap), height = al_get_bitmap_height(bitmap);
    if (x < 0 || y < 0 || x >= width || y >= height || width > FLOOD_MAX_SIDE || height > FLOOD_MAX_SIDE)
        return x + 1;
    // Called on its own, the table first gets its entry per row.
    if ((flood_count < height || flood_row_tail_size < height) && !reset_table(height, y))
        return x + 1;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(bitmap);
    ColorPixels pixels{bitmap, color};
    unsigned char r, g, b, a;
    al_unmap_rgba(src, &r, &g, &b, &a);
    const uint32_t key = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
                         static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
    Flood<ColorPixels> flood{pixels, width, height, key, false, false};
    const int next = flood.run(x, y);
    al_restore_state(&state);
    return next;
}
