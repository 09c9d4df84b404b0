// Scan-line flood fill with a table of filled runs.
//
// A fill writes the run through the start pixel, then makes passes over the
// run table: every run still marked for its row below or above has that row
// examined over its columns, and each stretch of the source colour met there
// becomes a new run. Going back one entry after a fill upwards lets growth
// towards the top continue within the same pass. Filled pixels no longer
// have the source colour, so no pixel is filled twice and the passes end.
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

// One bit per entry of the run table that still has a row to look at, so a
// pass goes straight from one such entry to the next instead of stepping
// over every finished run; the entries are visited in the same order.
static uint64_t *flood_pending = nullptr;
static int flood_pending_words = 0;

static bool reserve_pending(int entries)
{
    const int words = (entries + 63) / 64;
    if (words <= flood_pending_words)
        return true;
    int grown = flood_pending_words * 2;
    if (grown < words)
        grown = words;
    void *bits = al_realloc(flood_pending, sizeof(uint64_t) * static_cast<size_t>(grown));
    if (!bits)
        return false;
    flood_pending = static_cast<uint64_t *>(bits);
    memset(flood_pending + flood_pending_words, 0, sizeof(uint64_t) * static_cast<size_t>(grown - flood_pending_words));
    flood_pending_words = grown;
    return true;
}

static void set_pending(int entry, bool pending)
{
    const uint64_t bit = uint64_t(1) << (entry & 63);
    if (pending)
        flood_pending[entry >> 6] |= bit;
    else
        flood_pending[entry >> 6] &= ~bit;
}

// The first entry from `from` on that has a row to look at, or `count`.
static int next_pending(int from, int count)
{
    if (from >= count)
        return count;
    const int words = (count + 63) / 64;
    int word = from >> 6;
    uint64_t bits = flood_pending[word] & (~uint64_t(0) << (from & 63));
    while (!bits) {
        if (++word >= words)
            return count;
        bits = flood_pending[word];
    }
    const int entry = word * 64 + __builtin_ctzll(bits);
    return entry < count ? entry : count;
}

#define FLOOD_MAX_SIDE 32767
#define FLOOD_LOOK_AHEAD 8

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
    if (!reserve_pending(height))
        return false;
    memset(flood_pending, 0, sizeof(uint64_t) * static_cast<size_t>(flood_pending_words));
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

    // Appends a run to the table as the last run of row y.
    void record(int y, int left, int right)
    {
        int index = y;
        if (flood_scratch[y].flags != 0) {
            const int n = flood_count;
            _grow_scratch_mem((n + 1) * static_cast<int>(sizeof(FLOOD_SEGMENT)));
            if (n >= INT_MAX / static_cast<int>(sizeof(FLOOD_SEGMENT)) ||
                flood_scratch_size < (n + 1) * static_cast<int>(sizeof(FLOOD_SEGMENT)) || !reserve_pending(n + 1)) {
                failed = true; // out of memory: the run is written but not followed
                return;
            }
            flood_scratch[flood_row_tail[y]].next = n;
            flood_count = n + 1;
            index = n;
        }
        FLOOD_SEGMENT &s = flood_scratch[index];
        s.flags = FLOOD_SEGMENT_USED;
        if (y > 0)
            s.flags |= FLOOD_SEGMENT_CHECK_ABOVE;
        if (y + 1 < height)
            s.flags |= FLOOD_SEGMENT_CHECK_BELOW;
        s.y = static_cast<int16_t>(y);
        s.next = 0;
        s.left = static_cast<int16_t>(left);
        s.right = static_cast<int16_t>(right);
        flood_row_tail[y] = index;
        set_pending(index, (s.flags & (FLOOD_SEGMENT_CHECK_ABOVE | FLOOD_SEGMENT_CHECK_BELOW)) != 0);
    }

    // Fills and records the run through (x, y).
    int run(int x, int y)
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
        record(y, l, r);
        return r + 2;
    }

    // Fills every stretch of the source colour in row r between columns a
    // and b. A pixel of a run already filled no longer has the source colour,
    // so looking at the pixel answers what the run table would.
    bool check_line(int r, int a, int b)
    {
        bool filled = false;
        int x = a;
        while (x <= b && !failed) {
            if (pixels.key(x, r) == src) {
                x = run(x, r);
                filled = true;
            } else {
                x++;
            }
        }
        return filled;
    }

    void passes()
    {
        bool done;
        do {
            done = true;
            for (int c = next_pending(0, flood_count); c < flood_count && !failed;
                 c = next_pending(c + 1, flood_count)) {
                set_pending(c, false); // both of its rows are looked at now
                // The rows of runs a little further on are fetched from
                // memory while this one is looked at.
                const int ahead = c + FLOOD_LOOK_AHEAD;
                if (ahead < flood_count && flood_scratch[ahead].flags) {
                    const FLOOD_SEGMENT &s = flood_scratch[ahead];
                    if (s.flags & FLOOD_SEGMENT_CHECK_BELOW)
                        pixels.prefetch(s.left, s.y + 1);
                    if (s.flags & FLOOD_SEGMENT_CHECK_ABOVE)
                        pixels.prefetch(s.left, s.y - 1);
                }
                if (flood_scratch[c].flags & FLOOD_SEGMENT_CHECK_BELOW) {
                    flood_scratch[c].flags &= ~FLOOD_SEGMENT_CHECK_BELOW;
                    const FLOOD_SEGMENT s = flood_scratch[c];
                    if (check_line(s.y + 1, s.left, s.right))
                        done = false;
                }
                // The table may have moved: read the entry again.
                if (flood_scratch[c].flags & FLOOD_SEGMENT_CHECK_ABOVE) {
                    flood_scratch[c].flags &= ~FLOOD_SEGMENT_CHECK_ABOVE;
                    const FLOOD_SEGMENT s = flood_scratch[c];
                    if (check_line(s.y - 1, s.left, s.right)) {
                        done = false;
                        if (c > 0 && c < height)
                            c -= 2; // carry on with the row just above
                    }
                }
            }
        } while (!done && !failed && flood_count >= 1);
    }
};

template <class Pixels>
void fill_from(const Pixels &pixels, int width, int height, int x, int y, uint32_t src)
{
    Flood<Pixels> flood{pixels, width, height, src, false};
    flood.run(x, y);
    flood.passes();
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
    Flood<ColorPixels> flood{pixels, width, height, key, false};
    const int next = flood.run(x, y);
    al_restore_state(&state);
    return next;
}
