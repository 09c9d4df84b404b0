// Fills the same large region of a 2048 x 2048 memory bitmap with the
// editor's flood_fill and with two fills written here: a plain 4-way stack
// fill (every filled pixel pushes its four neighbours) and a depth-first span
// fill (a stack of runs, no run table). Both keep their stack from one fill to
// the next, as flood_fill keeps its run table's memory. Each of the three
// fills once untimed first, so that no timed round pays for fresh memory,
// then the three take turns, a fresh copy of the region each time, so that a
// change in the machine's load falls on all three alike.
// 2048 x 2048 is also the largest face the avatar loader accepts (four faces
// side by side in an image of at most 4096 x 4096 pixels), so each figure is
// a fill of the largest face.
// Prints each time (the median of the rounds), flood_fill's speed in
// megapixels per second and its ratio to each baseline (above 1.0 means
// flood_fill is faster). The regions are mazes with 1-pixel walls and
// corridors 7, 3 and 1 pixels wide (the last, all single-pixel runs, is the
// hardest case for a fill by runs), and one open area crossed by a few walls.
// Goals: at least 30 Mpx/s on the 1-pixel maze; every fill of the largest
// face under 150 ms; on the open area at least as fast as the stack fill and
// no slower than 0.8 of the span fill, which keeps no table.
// Also printed, without a goal: the widest face (16384 x 256) filled open,
// and filled as a comb (a bar with a tooth hanging from every other column),
// whose many runs to a row each line check walks past.
#include "bench/bench_timing.h"
#include "editor/picture/avatar.h"
#include "editor/raster/flood_fill.h"
#include "qvf/record.h"

#include <allegro5/allegro.h>

#include <algorithm>
#include <random>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

const int SIZE = 2048;
static_assert(SIZE * SIZE * PELLO_AVATAR_FACES == QVF_RECORD_MAX_PIXELS, "the largest face the loader accepts");
const int WIDE_W = PELLO_AVATAR_MAX_FACE_SIDE, WIDE_H = QVF_RECORD_MAX_PIXELS / PELLO_AVATAR_FACES / WIDE_W;
const int ROUNDS = 7;

// A perfect maze (one walk of the whole grid of cells, so every corridor is
// connected) with corridors `cell` - 1 pixels wide and walls of 1 pixel; or,
// for a cell of 0, one open area crossed by a few walls with gaps.
std::vector<uint8_t> make_region(int cell)
{
    std::vector<uint8_t> open(static_cast<size_t>(SIZE) * SIZE, cell ? 0 : 1);
    auto at = [&](int x, int y) -> uint8_t & { return open[static_cast<size_t>(y) * SIZE + x]; };
    if (!cell) {
        for (int x = 256; x < SIZE; x += 256)
            for (int y = 0; y < SIZE; y++)
                at(x, y) = (y % 512) < 500 ? 0 : 1;
        return open;
    }
    // Opens the inside of cell (cx, cy).
    auto open_cell = [&](int cx, int cy) {
        for (int j = 1; j < cell; j++)
            for (int i = 1; i < cell; i++)
                at(cell * cx + i, cell * cy + j) = 1;
    };
    // Opens the wall between two neighbouring cells.
    auto open_wall = [&](int ax, int ay, int bx, int by) {
        for (int i = 1; i < cell; i++) {
            if (ay == by)
                at(cell * std::max(ax, bx), cell * ay + i) = 1;
            else
                at(cell * ax + i, cell * std::max(ay, by)) = 1;
        }
    };
    std::mt19937 random(2024);
    const int cells = (SIZE - 1) / cell;
    std::vector<uint8_t> seen(static_cast<size_t>(cells) * cells, 0);
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = 1;
    open_cell(0, 0);
    while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        int options[4], n = 0;
        for (int k = 0; k < 4; k++) {
            const int nx = cx + dx[k], ny = cy + dy[k];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[static_cast<size_t>(ny) * cells + nx])
                options[n++] = k;
        }
        if (!n) {
            stack.pop_back();
            continue;
        }
        const int k = options[random() % n];
        const int nx = cx + dx[k], ny = cy + dy[k];
        seen[static_cast<size_t>(ny) * cells + nx] = 1;
        open_cell(nx, ny);
        open_wall(cx, cy, nx, ny);
        stack.push_back({nx, ny});
    }
    return open;
}

// The region in white on black.
ALLEGRO_BITMAP *make_bitmap(const std::vector<uint8_t> &open)
{
    ALLEGRO_BITMAP *b = al_create_bitmap(SIZE, SIZE);
    ALLEGRO_LOCKED_REGION *lr = al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_LOCK_WRITEONLY);
    for (int y = 0; y < SIZE; y++) {
        uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr->data) + y * lr->pitch);
        for (int x = 0; x < SIZE; x++)
            row[x] = open[static_cast<size_t>(y) * SIZE + x] ? 0xFFFFFFFFu : 0xFF000000u;
    }
    al_unlock_bitmap(b);
    return b;
}

// The pixels of a locked ARGB bitmap and the fill colour in that format.
struct Locked {
    ALLEGRO_BITMAP *bitmap;
    uint8_t *data;
    int pitch;
    uint32_t fill;
    Locked(ALLEGRO_BITMAP *b, ALLEGRO_COLOR color) : bitmap(b)
    {
        ALLEGRO_LOCKED_REGION *lr = al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_LOCK_READWRITE);
        data = static_cast<uint8_t *>(lr->data);
        pitch = lr->pitch;
        unsigned char r, g, bl, a;
        al_unmap_rgba(color, &r, &g, &bl, &a);
        fill = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | bl;
    }
    ~Locked() { al_unlock_bitmap(bitmap); }
    uint32_t *row(int y) const { return reinterpret_cast<uint32_t *>(data + static_cast<ptrdiff_t>(y) * pitch); }
};

// The first baseline: every filled pixel pushes its four neighbours.
void stack_fill(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color)
{
    static std::vector<std::pair<int, int>> stack; // kept, as its capacity is
    const Locked p(bitmap, color);
    const uint32_t src = p.row(y)[x];
    if (src == p.fill)
        return;
    stack.clear();
    stack.push_back({x, y});
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        if (px < 0 || py < 0 || px >= SIZE || py >= SIZE || p.row(py)[px] != src)
            continue;
        p.row(py)[px] = p.fill;
        stack.push_back({px + 1, py});
        stack.push_back({px - 1, py});
        stack.push_back({px, py + 1});
        stack.push_back({px, py - 1});
    }
}

// The second baseline: fills the run through a pixel, then pushes the rows
// above and below it as spans still to look at, taking the last one first.
void span_fill(ALLEGRO_BITMAP *bitmap, int x, int y, ALLEGRO_COLOR color)
{
    struct Span {
        int left, right, y;
    };
    static std::vector<Span> stack;
    const Locked p(bitmap, color);
    const uint32_t src = p.row(y)[x];
    if (src == p.fill)
        return;
    stack.clear();
    stack.push_back({x, x, y});
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        uint32_t *row = p.row(s.y);
        for (int sx = s.left; sx <= s.right; sx++) {
            if (row[sx] != src)
                continue;
            int l = sx, r = sx;
            while (l > 0 && row[l - 1] == src)
                l--;
            while (r + 1 < SIZE && row[r + 1] == src)
                r++;
            for (int i = l; i <= r; i++)
                row[i] = p.fill;
            if (s.y > 0)
                stack.push_back({l, r, s.y - 1});
            if (s.y + 1 < SIZE)
                stack.push_back({l, r, s.y + 1});
            sx = r + 1;
        }
    }
}

long count_color(ALLEGRO_BITMAP *bitmap, uint32_t value)
{
    ALLEGRO_LOCKED_REGION *lr = al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_LOCK_READONLY);
    long n = 0;
    for (int y = 0; y < SIZE; y++) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(lr->data) + y * lr->pitch);
        n += std::count(row, row + SIZE, value);
    }
    al_unlock_bitmap(bitmap);
    return n;
}

bool same_bitmaps(ALLEGRO_BITMAP *a, ALLEGRO_BITMAP *b)
{
    ALLEGRO_LOCKED_REGION *la = al_lock_bitmap(a, ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_LOCK_READONLY);
    ALLEGRO_LOCKED_REGION *lb = al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_LOCK_READONLY);
    bool same = true;
    for (int y = 0; same && y < SIZE; y++)
        same = memcmp(static_cast<uint8_t *>(la->data) + y * la->pitch, static_cast<uint8_t *>(lb->data) + y * lb->pitch,
                      SIZE * 4) == 0;
    al_unlock_bitmap(a);
    al_unlock_bitmap(b);
    return same;
}

// One of the fills timed: its result, and the CPU time of each round.
struct Timed {
    void (*fill)(ALLEGRO_BITMAP *, int, int, ALLEGRO_COLOR);
    ALLEGRO_BITMAP *result;
    std::vector<double> ms;
};

// Runs every fill once untimed, then ROUNDS times in turns, each on a fresh
// copy of `original` from (1, 1).
void time_fills(ALLEGRO_BITMAP *original, ALLEGRO_COLOR color, std::vector<Timed> &fills)
{
    for (int round = 0; round <= ROUNDS; round++)
        for (Timed &t : fills) {
            if (t.result)
                al_destroy_bitmap(t.result);
            t.result = al_clone_bitmap(original);
            const double start = bench_thread_cpu_ms();
            t.fill(t.result, 1, 1, color);
            const double ms = bench_thread_cpu_ms() - start;
            if (round > 0)
                t.ms.push_back(ms);
        }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The widest face, open or a comb: white (the region) on black.
ALLEGRO_BITMAP *make_wide_face(bool comb)
{
    ALLEGRO_BITMAP *b = al_create_bitmap(WIDE_W, WIDE_H);
    ALLEGRO_LOCKED_REGION *lr = al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_LOCK_WRITEONLY);
    for (int y = 0; y < WIDE_H; y++) {
        uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr->data) + y * lr->pitch);
        for (int x = 0; x < WIDE_W; x++)
            row[x] = !comb || y == 0 || x % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    al_unlock_bitmap(b);
    return b;
}

// CPU time of flood_fill on a fresh copy of the widest face (the best of 3).
double time_wide_fill(bool comb, ALLEGRO_COLOR color)
{
    ALLEGRO_BITMAP *original = make_wide_face(comb);
    ALLEGRO_BITMAP *copy = nullptr;
    const double ms = bench_best_ms(
        3,
        [&] {
            if (copy)
                al_destroy_bitmap(copy);
            copy = al_clone_bitmap(original);
        },
        [&] { flood_fill(copy, 0, 0, color); });
    al_destroy_bitmap(copy);
    al_destroy_bitmap(original);
    return ms;
}

} // namespace

int main()
{
    if (!al_init()) {
        printf("cannot start Allegro\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ARGB_8888);
    const ALLEGRO_COLOR red = al_map_rgb(255, 0, 0);
    printf("times: median of %d rounds after an untimed one, CPU time of the filling thread\n", ROUNDS);
    bool all_met = true;
    for (int cell : {8, 4, 2, 0}) {
        ALLEGRO_BITMAP *original = make_bitmap(make_region(cell));
        std::vector<Timed> fills = {{flood_fill, nullptr, {}}, {stack_fill, nullptr, {}}, {span_fill, nullptr, {}}};
        time_fills(original, red, fills);
        ALLEGRO_BITMAP *ours = fills[0].result, *stacked = fills[1].result, *spanned = fills[2].result;
        const double ours_ms = median(fills[0].ms), stack_ms = median(fills[1].ms), span_ms = median(fills[2].ms);
        char name[64];
        if (cell)
            snprintf(name, sizeof(name), "maze, %d-pixel corridors", cell - 1);
        else
            snprintf(name, sizeof(name), "open area");
        if (!same_bitmaps(ours, stacked) || !same_bitmaps(ours, spanned)) {
            printf("%s: the fills disagree\n", name);
            return 1;
        }
        const long filled = count_color(ours, 0xFFFF0000u);
        const double mpx_s = filled / 1e3 / ours_ms;
        printf("%-24s %dx%d, %.2f Mpx filled: flood_fill %7.2f ms (%4.0f Mpx/s), stack fill %7.2f ms (ratio %5.2f), "
               "span fill %7.2f ms (ratio %4.2f)\n",
               name, SIZE, SIZE, filled / 1e6, ours_ms, mpx_s, stack_ms, stack_ms / ours_ms, span_ms,
               span_ms / ours_ms);
        if (cell == 2)
            all_met &= bench_goal("at least 30 Mpx/s on the 1-pixel maze", mpx_s >= 30);
        all_met &= bench_goal("the largest face filled in under 150 ms", ours_ms < 150);
        if (!cell) {
            all_met &= bench_goal("ratio to the stack fill at least 1.0", stack_ms / ours_ms >= 1.0);
            all_met &= bench_goal("ratio to the span fill at least 0.8", span_ms / ours_ms >= 0.8);
        }
        al_destroy_bitmap(original);
        al_destroy_bitmap(ours);
        al_destroy_bitmap(stacked);
        al_destroy_bitmap(spanned);
    }
    for (bool comb : {false, true})
        printf("widest face %dx%d, %-5s flood_fill %8.2f ms\n", WIDE_W, WIDE_H, comb ? "comb:" : "open:",
               time_wide_fill(comb, red));
    printf("all goals %s\n", all_met ? "met" : "NOT met");
    return 0;
}
