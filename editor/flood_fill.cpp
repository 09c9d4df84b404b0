// Scan-line flood fill with a table of filled runs.
//
// A fill takes the stretch through the start pixel, then looks at the rows
// below and above what it has filled, the latest first: each stretch of the
// source colour met there is filled in turn. Visiting the newest first
// follows a corridor to its end, which matters most in narrow winding
// regions made of many short runs.
//
// The pixels themselves are read once, a block of a row at a time when the
// fill first reaches it, into a bit per pixel ("still of the source colour
// and not filled"); the fill then works on those bits, a word of 64 pixels
// at a time. What it keeps to look around is the pixels of a word it filled
// in one go: every stretch of the word that touches the pixels next to it,
// found at once through the carries of an addition, so that a narrow maze
// costs a few instructions a run and few branches that depend on where its
// corridors go. At its end the filled pixels are written and their runs
// recorded in the table, row by row. The bits of a 2048 x 2048 bitmap take
// 512 KiB, which stays in the cache, where the bitmap's 16 MiB read in the
// order a maze winds would not. Should there be no memory for the bits, the
// fill reads the pixels as it goes.
#include "editor/flood_fill.h"

#include <limits.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
//
// The table's memory is kept for the next fill unless it has grown past
// FLOOD_KEEP_TABLE_BYTES: writing a large table into memory the system has
// just handed out costs a page fault every few kilobytes, which for a table
// of a million runs takes longer than the whole fill.
#define FLOOD_KEEP_TABLE_BYTES (32 << 20)
static bool reset_table(int height, int start_y)
{
    if (flood_scratch_size > FLOOD_KEEP_TABLE_BYTES) {
        al_free(flood_scratch);
        flood_scratch = nullptr;
        flood_scratch_size = 0;
    }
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

// The bits set in v, without a call.
inline unsigned bit_count(uint64_t v)
{
    v -= v >> 1 & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + (v >> 2 & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>(v * 0x0101010101010101ull >> 56);
}

#ifdef __SSE2__
// Lane j of entry k all ones when bit j of k is set.
alignas(16) const uint32_t flood_lanes[16][4] = {
    {0, 0, 0, 0},          {~0u, 0, 0, 0},          {0, ~0u, 0, 0},          {~0u, ~0u, 0, 0},
    {0, 0, ~0u, 0},        {~0u, 0, ~0u, 0},        {0, ~0u, ~0u, 0},        {~0u, ~0u, ~0u, 0},
    {0, 0, 0, ~0u},        {~0u, 0, 0, ~0u},        {0, ~0u, 0, ~0u},        {~0u, ~0u, 0, ~0u},
    {0, 0, ~0u, ~0u},      {~0u, 0, ~0u, ~0u},      {0, ~0u, ~0u, ~0u},      {~0u, ~0u, ~0u, ~0u}};
#endif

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
    // Writes the fill colour to pixel x + i of row y for every bit i set.
    void fill_bits(int x, int y, uint64_t bits, bool) const
    {
        for (; bits; bits &= bits - 1)
            al_put_pixel(x + __builtin_ctzll(bits), y, fill);
    }
    uint64_t match(int x, int y, int n, uint32_t k) const
    {
        uint64_t bits = 0;
        for (int i = 0; i < n; i++)
            bits |= static_cast<uint64_t>(key(x + i, y) == k) << i;
        return bits;
    }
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
    // Writes the fill colour to pixel x + i of row y for every bit i set;
    // `whole` when the row has all 64 pixels from x.
    void fill_bits(int x, int y, uint64_t bits, bool whole) const
    {
        uint32_t *p = row(y) + x;
#ifdef __SSE2__
        const __m128i f = _mm_set1_epi32(static_cast<int>(fill));
        if (~bits == 0) {
            for (int i = 0; i < 64; i += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), f);
            return;
        }
        // Most pixels set: four pixels at a time, each kept or replaced.
        if (whole && bit_count(bits) >= 16) {
            for (int i = 0; i < 64; i += 4) {
                const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i *>(flood_lanes[bits >> i & 15]));
                __m128i *q = reinterpret_cast<__m128i *>(p + i);
                _mm_storeu_si128(q, _mm_or_si128(_mm_andnot_si128(m, _mm_loadu_si128(q)), _mm_and_si128(f, m)));
            }
            return;
        }
#else
        (void)whole;
#endif
        for (; bits; bits &= bits - 1)
            p[__builtin_ctzll(bits)] = fill;
    }
    // Bit i set when pixel x + i of row y is `key`, for n pixels (n <= 64).
    uint64_t match(int x, int y, int n, uint32_t key) const
    {
        const uint32_t *p = row(y) + x;
        uint64_t bits = 0;
        int i = 0;
#ifdef __SSE2__
        const __m128i k = _mm_set1_epi32(static_cast<int>(key));
        for (; i + 16 <= n; i += 16) {
            const __m128i *q = reinterpret_cast<const __m128i *>(p + i);
            const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(q), k);
            const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(q + 1), k);
            const __m128i c = _mm_cmpeq_epi32(_mm_loadu_si128(q + 2), k);
            const __m128i d = _mm_cmpeq_epi32(_mm_loadu_si128(q + 3), k);
            const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
            bits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes))) << i;
        }
#endif
        for (; i < n; i++)
            bits |= static_cast<uint64_t>(p[i] == key) << i;
        return bits;
    }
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

// One bit a pixel, 64 pixels a word, each row padded to whole words with
// clear bits: `open` says the pixel has the source colour and is not filled
// yet, `found` says it had the source colour when it was read, so the filled
// pixels are those found and no longer open. A row is read in blocks of
// FLOOD_BLOCK_WORDS words when the fill first looks at one; `read` holds a
// byte a block. Kept from one fill to the next unless they grew large.
#define FLOOD_BLOCK_WORDS 16
#define FLOOD_KEEP_BYTES (8 << 20)
static uint64_t *flood_open = nullptr, *flood_found = nullptr;
static size_t flood_open_words = 0;
static uint8_t *flood_read = nullptr;
static size_t flood_read_size = 0;

// What a fill over bits has still to look around, the last one first: the
// pixels of a row that it filled in one go, whose neighbours in the rows
// above and below are still to be looked at. Those are some of one word's
// pixels, and when a stretch of them went on past that word
// (FLOOD_WORD_SPREAD), every pixel from `left` to the word and after it to
// `right`.
struct FLOOD_WORD {
    uint64_t bits;  // bit i is column 64 * word + i
    uint32_t place; // row | word << 16 | FLOOD_WORD_WITHIN | FLOOD_WORD_UP | FLOOD_WORD_SPREAD
    uint16_t left, right;
};
// Found from the row below (else from the row above), which is filled next
// to some of its pixels.
#define FLOOD_WORD_UP 0x40000000u // FLOOD_WORD_UP >> 29 is 2
// Spread, and lies within the entry it was found from: that row needs no look.
#define FLOOD_WORD_WITHIN 0x20000000u
#define FLOOD_WORD_SPREAD 0x80000000u
static FLOOD_WORD *flood_words = nullptr;
static size_t flood_words_size = 0; // entries allocated

// Makes room for `room` more entries above the first `top` of the stack;
// null when there is no memory for them.
static FLOOD_WORD *grow_words(size_t top, size_t room)
{
    if (flood_words_size - top >= room)
        return flood_words;
    size_t size = flood_words_size ? flood_words_size * 2 : 1024;
    if (size < top + room)
        size = top + room;
    if (size > UINT_MAX / 2)
        return nullptr;
    void *grown = al_realloc(flood_words, sizeof(FLOOD_WORD) * size);
    if (!grown)
        return nullptr;
    flood_words = static_cast<FLOOD_WORD *>(grown);
    flood_words_size = size;
    return flood_words;
}

static void free_bits()
{
    al_free(flood_open);
    al_free(flood_found);
    al_free(flood_read);
    flood_open = flood_found = nullptr;
    flood_read = nullptr;
    flood_open_words = flood_read_size = 0;
}

// Room for the bits of a width x height bitmap, and every block unread.
static bool reserve_bits(int width, int height)
{
    const size_t words = static_cast<size_t>((width + 63) / 64) * static_cast<size_t>(height);
    const size_t blocks =
        static_cast<size_t>(((width + 63) / 64 + FLOOD_BLOCK_WORDS - 1) / FLOOD_BLOCK_WORDS) * static_cast<size_t>(height);
    if (words > flood_open_words) {
        free_bits();
        flood_open = static_cast<uint64_t *>(al_malloc(words * sizeof(uint64_t)));
        flood_found = static_cast<uint64_t *>(al_malloc(words * sizeof(uint64_t)));
        flood_read = static_cast<uint8_t *>(al_malloc(blocks));
        if (!flood_open || !flood_found || !flood_read) {
            free_bits();
            return false;
        }
        flood_open_words = words;
        flood_read_size = blocks;
    } else if (blocks > flood_read_size) {
        uint8_t *read = static_cast<uint8_t *>(al_realloc(flood_read, blocks));
        if (!read)
            return false;
        flood_read = read;
        flood_read_size = blocks;
    }
    memset(flood_read, 0, blocks);
    return true;
}

static inline unsigned low_bit(uint64_t v) { return static_cast<unsigned>(__builtin_ctzll(v)); }
static inline unsigned high_zeros(uint64_t v) { return static_cast<unsigned>(__builtin_clzll(v)); }

// The open pixels of `open` below the single bit `bit` down to the nearest
// closed one; none when `bit` is 0.
static inline uint64_t open_below(uint64_t open, uint64_t bit)
{
    const uint64_t below = bit - 1 + (bit == 0);
    const uint64_t closed = ~open & below;
    // Without branches: the pixels above the highest closed one, or all.
    return below & (~0ull << (63 - high_zeros(closed | 1)) << (closed != 0));
}

// Reads block `block` of row y into its bits.
template <class Pixels>
__attribute__((noinline)) void read_block(const Pixels &pixels, unsigned width, uint32_t src, size_t row_words,
                                          size_t row_blocks, unsigned y, size_t block)
{
    const size_t first = block * FLOOD_BLOCK_WORDS;
    const size_t last = first + FLOOD_BLOCK_WORDS < row_words ? first + FLOOD_BLOCK_WORDS : row_words;
    uint64_t *open = flood_open + y * row_words;
    uint64_t *found = flood_found + y * row_words;
    for (size_t w = first; w < last; w++) {
        const unsigned x = static_cast<unsigned>(w * 64);
        const uint64_t bits =
            pixels.match(static_cast<int>(x), static_cast<int>(y), width - x < 64 ? static_cast<int>(width - x) : 64, src);
        open[w] = bits;
        found[w] = bits;
    }
    flood_read[y * row_blocks + block] = 1;
}

// Appends run `left` to `right` of row y to the table, chained behind
// entry `last` of the same row (-1 when it is the row's first run), and
// returns its entry; -2 when the table cannot grow, and from then on for the
// rest of the row, whose runs go unrecorded (their pixels are filled).
static inline int append_run(int y, int left, int right, int last)
{
    int index = y;
    if (last == -2)
        return -2;
    if (last >= 0) {
        index = flood_count;
        if (static_cast<size_t>(index + 1) * sizeof(FLOOD_SEGMENT) > static_cast<size_t>(flood_scratch_size)) {
            if (index >= INT_MAX / static_cast<int>(sizeof(FLOOD_SEGMENT)) - 1)
                return -2;
            _grow_scratch_mem((index + 1) * static_cast<int>(sizeof(FLOOD_SEGMENT)));
            if (static_cast<size_t>(index + 1) * sizeof(FLOOD_SEGMENT) > static_cast<size_t>(flood_scratch_size))
                return -2;
        }
        flood_count = index + 1;
        flood_scratch[last].next = index;
    }
    flood_scratch[index] = {FLOOD_SEGMENT_USED, static_cast<int16_t>(left), static_cast<int16_t>(right),
                            static_cast<int16_t>(y), 0};
    return index;
}

// Fills the region of open bits around (x0, y0) over the bits, then writes
// the filled pixels and records their runs in the table, row by row: entry
// r is the leftmost run of row r and the others follow it, left to right.
// False, with nothing changed, when there is no memory for its stack.
template <class Pixels>
bool fill_bits(const Pixels &pixels, unsigned width, unsigned height, uint32_t src, unsigned x0, unsigned y0)
{
    const size_t row_words = (width + 63) / 64;
    const size_t row_blocks = (row_words + FLOOD_BLOCK_WORDS - 1) / FLOOD_BLOCK_WORDS;
    uint64_t *const bits = flood_open;
    const uint8_t *const read = flood_read;
    // Reads block `block` of row y unless it has been read.
    auto need = [&](unsigned y, size_t block) __attribute__((always_inline)) {
        if (__builtin_expect(!read[y * row_blocks + block], 0))
            read_block(pixels, width, src, row_words, row_blocks, y, block);
    };
    // The stack and its top stay in registers: nothing that is not inlined
    // here sees them.
    FLOOD_WORD *stack = flood_words;
    unsigned top = 0;
    // Looking at a row puts at most one entry on the stack for each word it
    // looks at, and an entry is looked around in two rows; the stack has
    // that room before every entry it takes, so a push needs no check.
    const size_t room = 2 * row_words + 4;
    // The stretch of open pixels of row y that went on past the end of the
    // word before w goes on from bit 0 of word w: filled to its end, whose
    // column is returned.
    auto go_right = [&](unsigned y, uint64_t *open, size_t w) -> unsigned {
        for (; w < row_words; w++) {
            if (w % FLOOD_BLOCK_WORDS == 0)
                need(y, w / FLOOD_BLOCK_WORDS);
            const uint64_t o = open[w];
            const uint64_t filled = o & ~(o + 1); // the open pixels from bit 0 up
            open[w] = o & ~filled;
            if (~filled)
                return static_cast<unsigned>(w * 64) + low_bit(~filled) - 1;
        }
        return static_cast<unsigned>(row_words * 64) - 1;
    };
    // The same leftwards, into word w from the start of the word after it;
    // returns the column the stretch starts at.
    auto go_left = [&](unsigned y, uint64_t *open, size_t w) -> unsigned {
        for (;; w--) {
            if (w % FLOOD_BLOCK_WORDS == FLOOD_BLOCK_WORDS - 1)
                need(y, w / FLOOD_BLOCK_WORDS);
            const uint64_t o = open[w];
            if (~o) {
                const unsigned zeros = high_zeros(~o); // the open pixels from bit 63 down
                if (zeros)
                    open[w] = o & ~(~0ull << (64 - zeros));
                return static_cast<unsigned>(w * 64) + 64 - zeros;
            }
            open[w] = 0;
            if (w == 0)
                return 0;
        }
    };
    // The pixels of an entry that spread: some of word `word` and every
    // pixel from `left` to `right` outside that word.
    struct From {
        uint64_t bits;
        unsigned word, left, right;
    };
    // The stretches of entry e, whose pixels `filled` of word w of row y
    // reach bit 0 or 63, go on into the words either side as far as they
    // are open there. When e then lies within the entry `from` it was found
    // from through `seed`, that one's row needs no look; an entry that did
    // not spread (null) holds no entry that does.
    auto spread_out = [&](FLOOD_WORD &e, unsigned y, uint64_t *open, size_t w, uint64_t filled, uint64_t seed,
                          const From *from) {
        unsigned left = static_cast<unsigned>(w * 64), right = left + 63;
        if ((filled >> 63) && w + 1 < row_words)
            right = go_right(y, open, w + 1);
        if ((filled & 1) && w > 0)
            left = go_left(y, open, w - 1);
        e.left = static_cast<uint16_t>(left);
        e.right = static_cast<uint16_t>(right);
        e.place |= FLOOD_WORD_SPREAD;
        // Outside its own word, `from` has every pixel from `left` to `right`.
        if (from && !(filled & ~seed) && left >= from->left && right <= from->right &&
            (from->word == w || right < from->word * 64 || left > from->word * 64 + 63))
            e.place |= FLOOD_WORD_WITHIN;
    };

    // Fills every stretch of open pixels of row y that holds a pixel of
    // `seed` in word w, and puts what it filled on the stack as one entry
    // going the way `up` says. The word is read first when `check`.
    auto look = [&](unsigned y, size_t w, uint64_t seed, uint32_t up, bool check, const From *from)
                    __attribute__((always_inline)) {
        if (check)
            need(y, w / FLOOD_BLOCK_WORDS);
        uint64_t *open = bits + y * row_words;
        const uint64_t o = open[w];
        const uint64_t m = o & seed;
        if (!m)
            return;
        // From the lowest seed of each stretch up to the stretch's last
        // pixel: the bits that o + m carries into.
        uint64_t filled = o & (((o + m) ^ o ^ m) | m);
        // Stretches with open pixels left of their lowest seed, commonly
        // one at most: those pixels are added below it.
        const uint64_t lower = filled & ~(filled << 1) & (o << 1);
        filled |= open_below(o, lower & -lower);
        if (__builtin_expect((lower & (lower - 1)) != 0, 0))
            for (uint64_t rest = lower & (lower - 1); rest; rest &= rest - 1)
                filled |= open_below(o, rest & -rest);
        open[w] = o & ~filled;
        FLOOD_WORD &e = stack[top++];
        e.bits = filled;
        e.place = y | static_cast<uint32_t>(w) << 16 | up;
        const bool edge_right = (filled >> 63) && w + 1 < row_words, edge_left = (filled & 1) && w > 0;
        if (__builtin_expect(edge_right || edge_left, 0))
            spread_out(e, y, open, w, filled, seed, from);
    };
    // Looks at row y next to columns a to b, all of them filled.
    auto look_along = [&](unsigned y, unsigned a, unsigned b, uint32_t up, const From *from)
                          __attribute__((always_inline)) {
        const uint64_t *open = bits + y * row_words;
        for (size_t w = a / 64; w <= b / 64; w++) {
            need(y, w / FLOOD_BLOCK_WORDS);
            uint64_t seed = ~0ull;
            if (w == a / 64)
                seed &= ~0ull << (a % 64);
            if (w == b / 64)
                seed &= ~0ull >> (63 - b % 64);
            if (open[w] & seed)
                look(y, w, seed, up, false, from);
        }
    };
    // Looks at row y next to the pixels of entry `from`.
    auto look_around = [&](unsigned y, const From &from, uint32_t up) __attribute__((always_inline)) {
        const unsigned w = from.word;
        look(y, w, from.bits, up, true, &from);
        if (from.right >= w * 64 + 64)
            look_along(y, w * 64 + 64, from.right, up, &from);
        if (from.left < w * 64)
            look_along(y, from.left, w * 64 - 1, up, &from);
    };

    if (!(stack = grow_words(top, room)))
        return false;
    look(y0, x0 / 64, 1ull << (x0 % 64), 0, true, nullptr);
    if (!(stack[0].place & FLOOD_WORD_SPREAD)) {
        // Looked around as one that spread: both rows, read first.
        stack[0].left = static_cast<uint16_t>(x0 / 64 * 64);
        stack[0].right = static_cast<uint16_t>(x0 / 64 * 64 + 63);
        stack[0].place |= FLOOD_WORD_SPREAD;
    }
    bool failed = false;
    while (top > 0) {
        if (__builtin_expect(flood_words_size - top < room, 0) && !(stack = grow_words(top, room))) {
            stack = flood_words;
            failed = true; // out of memory: what is left on the stack is flagged below
            break;
        }
        // An entry is read a field at a time, as it was written, so that
        // each load takes its value straight from the store before it.
        top--;
        const uint64_t seed = stack[top].bits;
        const uint32_t place = stack[top].place;
        const unsigned y = place & 0xFFFF, w = place >> 16 & 0x1FF;
        if (__builtin_expect(!(place & FLOOD_WORD_SPREAD), 1)) {
            // The row ahead first, then the row the entry was found from,
            // which has been read: each look has its own branches, which
            // follow how the corridors go.
            const uint32_t up = place & FLOOD_WORD_UP;
            const unsigned ahead = y + 1 - (up >> 29), behind = y - 1 + (up >> 29); // without branches
            if (ahead < height)
                look(ahead, w, seed, up, true, nullptr);
            look(behind, w, seed, up ^ FLOOD_WORD_UP, false, nullptr);
        } else {
            const From from{seed, w, stack[top].left, stack[top].right};
            if (place & FLOOD_WORD_WITHIN) {
                const uint32_t up = place & FLOOD_WORD_UP;
                const unsigned ahead = y + 1 - (up >> 29);
                if (ahead < height)
                    look_around(ahead, from, up);
            } else {
                if (y + 1 < height)
                    look_around(y + 1, from, 0);
                if (y > 0)
                    look_around(y - 1, from, FLOOD_WORD_UP);
            }
        }
    }

    // The filled pixels are those found and no longer open: written, and
    // their runs recorded, a row at a time, in a table made as large as
    // they need first.
    size_t entries = height;
    for (unsigned y = 0; y < height; y++) {
        const uint64_t *row_open = bits + y * row_words;
        const uint64_t *row_found = flood_found + y * row_words;
        uint64_t before = 0; // the last bit of the word before
        size_t runs = 0;
        for (size_t w = 0; w < row_words; w++) {
            if (w % FLOOD_BLOCK_WORDS == 0 && !read[y * row_blocks + w / FLOOD_BLOCK_WORDS]) {
                w += FLOOD_BLOCK_WORDS - 1;
                before = 0;
                continue;
            }
            const uint64_t filled = row_found[w] & ~row_open[w];
            runs += static_cast<size_t>(__builtin_popcountll(filled & ~(filled << 1 | before)));
            before = filled >> 63;
        }
        if (runs > 1)
            entries += runs - 1;
    }
    if (entries * sizeof(FLOOD_SEGMENT) < static_cast<size_t>(INT_MAX))
        _grow_scratch_mem(static_cast<int>(entries * sizeof(FLOOD_SEGMENT)));
    // With room for every run, a run is appended without checks, counted
    // here and chained behind entry `last` of its row (-1 for none).
    const bool table_room = entries * sizeof(FLOOD_SEGMENT) <= static_cast<size_t>(flood_scratch_size);
    FLOOD_SEGMENT *const table = flood_scratch;
    int count = flood_count;
    auto add_run = [&](int y, int left, int right, int last) __attribute__((always_inline)) -> int {
        if (!table_room) {
            flood_count = count;
            last = append_run(y, left, right, last);
            count = flood_count;
            return last;
        }
        int index = y;
        if (last >= 0) {
            index = count++;
            table[last].next = index;
        }
        table[index] = {FLOOD_SEGMENT_USED, static_cast<int16_t>(left), static_cast<int16_t>(right),
                        static_cast<int16_t>(y), 0};
        return index;
    };
    for (unsigned y = 0; y < height; y++) {
        const uint64_t *row_open = bits + y * row_words;
        const uint64_t *row_found = flood_found + y * row_words;
        int last = -1;      // the row's last entry so far
        int run_left = -1;  // the run being gathered, from run_left to run_right
        int run_right = -2;
        for (size_t block = 0; block < row_blocks; block++) {
            if (!read[y * row_blocks + block])
                continue;
            const size_t first = block * FLOOD_BLOCK_WORDS;
            const size_t end = first + FLOOD_BLOCK_WORDS < row_words ? first + FLOOD_BLOCK_WORDS : row_words;
            for (size_t w = first; w < end; w++) {
                uint64_t filled = row_found[w] & ~row_open[w];
                if (!filled)
                    continue;
                const int x = static_cast<int>(w * 64);
                pixels.fill_bits(x, static_cast<int>(y), filled, x + 64 <= static_cast<int>(width));
                do {
                    // The lowest run of the word: adding its lowest bit
                    // carries through it.
                    const uint64_t low = filled & -filled, after = filled + low, run = filled & ~after;
                    const int from = x + static_cast<int>(low_bit(low)), to = x + 63 - static_cast<int>(high_zeros(run));
                    if (from == run_right + 1) {
                        run_right = to; // goes on from the word before
                    } else {
                        if (run_left >= 0)
                            last = add_run(static_cast<int>(y), run_left, run_right, last);
                        run_left = from;
                        run_right = to;
                    }
                    filled &= after;
                } while (filled);
            }
        }
        if (run_left >= 0)
            add_run(static_cast<int>(y), run_left, run_right, last);
    }
    flood_count = count;
    // Out of memory: the runs holding pixels left on the stack say in their
    // flags that their rows above and below are still to be looked at.
    while (failed && top > 0) {
        const FLOOD_WORD e = stack[--top];
        const unsigned y = e.place & 0xFFFF;
        const int first = (e.place >> 16 & 0x1FF) * 64;
        const bool spread = e.place & FLOOD_WORD_SPREAD;
        for (int i = static_cast<int>(y); flood_scratch[i].flags; i = flood_scratch[i].next) {
            FLOOD_SEGMENT &s = flood_scratch[i];
            bool held = spread && ((s.left < first && s.right >= e.left) || (s.right > first + 63 && s.left <= e.right));
            if (!held && s.right >= first && s.left <= first + 63) {
                const int from = s.left > first ? s.left - first : 0, to = s.right < first + 63 ? s.right - first : 63;
                held = (e.bits & (~0ull << from) & (~0ull >> (63 - to))) != 0;
            }
            if (held) {
                if (y > 0)
                    s.flags |= FLOOD_SEGMENT_CHECK_ABOVE;
                if (y + 1 < height)
                    s.flags |= FLOOD_SEGMENT_CHECK_BELOW;
            }
            if (!s.next)
                break;
        }
    }
    return true;
}

template <class Pixels>
void fill_from(const Pixels &pixels, int width, int height, int x, int y, uint32_t src)
{
    if (reserve_bits(width, height)) {
        const bool done = fill_bits(pixels, static_cast<unsigned>(width), static_cast<unsigned>(height), src,
                                    static_cast<unsigned>(x), static_cast<unsigned>(y));
        if (flood_open_words * 2 * sizeof(uint64_t) > FLOOD_KEEP_BYTES)
            free_bits();
        if (flood_words_size * sizeof(FLOOD_WORD) > FLOOD_KEEP_BYTES) {
            al_free(flood_words);
            flood_words = nullptr;
            flood_words_size = 0;
        }
        if (done)
            return;
    }
    // Out of memory for the bits or their stack: the fill reads the pixels
    // themselves.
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
