// Scan-line flood fill with a table of filled runs.
//
// The fill takes the whole run of the source colour through the start pixel
// and records it. Then it makes passes over the run table: a run whose row
// below or above is still to be examined has that row checked over its
// columns, and every stretch of the source colour met there is filled as a
// run of its own and recorded. Passes go on until one fills nothing. After a
// fill above a run the pass goes back two entries, so that upward growth goes
// on within the same pass.
//
// Entry r of the table is the first run found on row r (an untouched row's
// entry matches no column); further runs of a row are added at the end and
// chained through `next`. Runs are addressed by index, since adding a run may
// move the table.
//
// Two things keep a fill linear in the runs it finds, where a row of a maze
// or a comb holds hundreds of them: the line check looks at the pixel itself
// to learn whether a run covers it (filled pixels no longer have the source
// colour), rather than walking the row's chain for every column, and the last
// run of each row is kept beside the table, so that recording a run does not
// walk the chain either. Both give the same fill and the same table as the
// walks would; with the walks a 2048 x 2048 maze of one-pixel corridors took
// seconds.
#include "editor/raster/flood_fill.h"

#include <limits.h>

FLOOD_SEGMENT *flood_scratch = nullptr;
int flood_scratch_size = 0;
int flood_count = 0;

// The index of the last run of each row, for the rows of the current fill.
static int *flood_row_tail = nullptr;
static int flood_row_tail_size = 0;

#define FLOOD_MAX_SIDE 32767

namespace {

// The locked pixels of the bitmap being filled, and the two colours. Bitmaps
// of 8-bit channels are read and written as whole 32-bit pixels (equal values
// are equal bytes, which is what same_color compares); other formats go
// through Allegro's pixel functions.
struct FLOOD_PIXELS {
    ALLEGRO_LOCKED_REGION *region = nullptr;
    int width = 0, height = 0;
    bool raw = false;
    ALLEGRO_COLOR src, color;
    uint32_t raw_src = 0, raw_color = 0;
};
FLOOD_PIXELS pixels;

bool is_raw_format(int format)
{
    return format == ALLEGRO_PIXEL_FORMAT_ARGB_8888 || format == ALLEGRO_PIXEL_FORMAT_RGBA_8888 ||
           format == ALLEGRO_PIXEL_FORMAT_ABGR_8888 || format == ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE;
}

uint32_t *raw_row(int y)
{
    return reinterpret_cast<uint32_t *>(static_cast<char *>(pixels.region->data) +
                                        static_cast<ptrdiff_t>(y) * pixels.region->pitch);
}

// Row y of the bitmap, read and written pixel by pixel: a whole 32-bit value
// at a time in the formats of 8-bit channels, through Allegro's pixel
// functions in the others.
struct FLOOD_ROW {
    ALLEGRO_BITMAP *bitmap;
    int y;
    uint32_t *raw; // null: not a format of 8-bit channels
    uint32_t raw_src, raw_color;

    FLOOD_ROW(ALLEGRO_BITMAP *b, int row)
        : bitmap(b), y(row), raw(pixels.raw ? raw_row(row) : nullptr), raw_src(pixels.raw_src),
          raw_color(pixels.raw_color)
    {
    }
    bool has(int x, ALLEGRO_COLOR src) const
    {
        return raw ? raw[x] == raw_src : same_color(al_get_pixel(bitmap, x, y), src);
    }
    void fill(int left, int right, ALLEGRO_COLOR color) const
    {
        for (int x = left; x <= right; x++) {
            if (raw)
                raw[x] = raw_color;
            else
                al_put_pixel(x, y, color);
        }
    }
};

// Room for one more entry; false when the table cannot grow.
bool room_for_one_more(void)
{
    if (flood_count >= INT_MAX / static_cast<int>(sizeof(FLOOD_SEGMENT)))
        return false;
    const int needed = (flood_count + 1) * static_cast<int>(sizeof(FLOOD_SEGMENT));
    if (needed > flood_scratch_size)
        _grow_scratch_mem(needed);
    return flood_scratch_size >= needed;
}

// Makes room for the last-run index of `height` rows.
bool reserve_row_tails(int height)
{
    if (flood_row_tail_size >= height)
        return true;
    void *tails = al_realloc(flood_row_tail, sizeof(int) * static_cast<size_t>(height));
    if (!tails)
        return false;
    flood_row_tail = static_cast<int *>(tails);
    flood_row_tail_size = height;
    return true;
}

// Checks row r over columns a to b and fills every stretch of the source
// colour met there; true when it filled something. A pixel without the source
// colour is a border or lies in a run already filled: either way the check
// goes on with the next column.
bool check_line(ALLEGRO_BITMAP *bitmap, int r, int a, int b)
{
    const FLOOD_ROW row(bitmap, r);
    bool filled = false;
    int x = a;
    while (x <= b) {
        if (row.has(x, pixels.src)) {
            x = flooder(bitmap, x, r, pixels.src, pixels.color);
            filled = true;
        } else {
            x++;
        }
    }
    return filled;
}

// Passes over the table until one fills nothing.
void make_passes(ALLEGRO_BITMAP *bitmap, int height)
{
    bool done;
    do {
        done = true;
        for (int c = 0; c < flood_count; c++) {
            FLOOD_SEGMENT *s = &flood_scratch[c];
            if (s->flags & FLOOD_SEGMENT_CHECK_BELOW) {
                s->flags &= ~FLOOD_SEGMENT_CHECK_BELOW;
                if (check_line(bitmap, s->y + 1, s->left, s->right))
                    done = false;
            }
            s = &flood_scratch[c]; // the check may have moved the table
            if (s->flags & FLOOD_SEGMENT_CHECK_ABOVE) {
                s->flags &= ~FLOOD_SEGMENT_CHECK_ABOVE;
                if (check_line(bitmap, s->y - 1, s->left, s->right)) {
                    done = false;
                    if (c > 0 && c < height)
                        c -= 2; // on with entry c - 1: the row just above
                }
            }
        }
    } while (!done && flood_count >= 1);
}

} // namespace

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
    // Doubling keeps the copies few when a fill finds many runs.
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

int flooder(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR src, ALLEGRO_COLOR color)
{
    const FLOOD_ROW row(bitmap, y);
    if (!row.has(x, src))
        return x + 1;
    int l = x - 1;
    while (l >= 0 && row.has(l, src))
        l--;
    l++;
    int r = x + 1;
    while (r < pixels.width && row.has(r, src))
        r++;
    r--;

    // The run is recorded before it is filled: a run the table has no room
    // for stays as it was, rather than filled with its neighbours unchecked.
    int entry = y;
    if (flood_scratch[y].flags != 0) {
        if (!room_for_one_more())
            return r + 2;
        entry = flood_count++;
        flood_scratch[flood_row_tail[y]].next = entry;
    }
    flood_row_tail[y] = entry;
    row.fill(l, r, color);
    FLOOD_SEGMENT &s = flood_scratch[entry];
    s.flags = FLOOD_SEGMENT_USED;
    if (y > 0)
        s.flags |= FLOOD_SEGMENT_CHECK_ABOVE;
    if (y + 1 < pixels.height)
        s.flags |= FLOOD_SEGMENT_CHECK_BELOW;
    s.y = static_cast<int16_t>(y);
    s.next = 0;
    s.left = static_cast<int16_t>(l);
    s.right = static_cast<int16_t>(r);
    return r + 2;
}

void flood_fill(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color)
{
    const int width = al_get_bitmap_width(bitmap), height = al_get_bitmap_height(bitmap);
    if (x < 0 || y < 0 || x >= width || y >= height || width > FLOOD_MAX_SIDE || height > FLOOD_MAX_SIDE)
        return;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(bitmap);
    const int format = al_get_bitmap_format(bitmap);
    pixels = FLOOD_PIXELS();
    pixels.region = al_lock_bitmap(bitmap, format, ALLEGRO_LOCK_READWRITE);
    if (!pixels.region) {
        al_restore_state(&state);
        return;
    }
    pixels.width = width;
    pixels.height = height;
    pixels.src = al_get_pixel(bitmap, x, y);
    pixels.color = color;
    const int table_bytes = height * static_cast<int>(sizeof(FLOOD_SEGMENT));
    if (!same_color(pixels.src, color)) {
        // In a format of 8-bit channels the fill colour's pixel value is the
        // one the start pixel gets, which the fill writes anyway.
        pixels.raw = is_raw_format(format);
        if (pixels.raw) {
            pixels.raw_src = raw_row(y)[x];
            al_put_pixel(x, y, color);
            pixels.raw_color = raw_row(y)[x];
            raw_row(y)[x] = pixels.raw_src;
        }
        // The table's memory is kept from the last fill; only its entries
        // are new.
        _grow_scratch_mem(table_bytes);
        if (flood_scratch_size >= table_bytes && reserve_row_tails(height)) {
            flood_count = height;
            for (int r = 0; r < height; r++) {
                flood_scratch[r] = FLOOD_SEGMENT{0, 32767, -32768, static_cast<int16_t>(y), 0};
                flood_row_tail[r] = r;
            }
            flooder(bitmap, x, y, pixels.src, color);
            make_passes(bitmap, height);
        }
    }
    al_unlock_bitmap(bitmap);
    pixels = FLOOD_PIXELS();
    al_restore_state(&state);
}
