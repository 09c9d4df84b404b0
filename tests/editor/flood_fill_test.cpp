// The scan-line flood fill: 4-way regions, outlines, erasing, sub-bitmaps,
// in each pixel format it treats its own way.
#include "editor/raster/flood_fill.h"
#include "support/test_support.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Pictures are rows of characters: '.' transparent, '#' black, 'R' red.
ALLEGRO_COLOR color_of(char c)
{
    switch (c) {
    case '#':
        return al_map_rgba(0, 0, 0, 255);
    case 'R':
        return al_map_rgba(255, 0, 0, 255);
    default:
        return al_map_rgba(0, 0, 0, 0);
    }
}

char char_of(TestRGBA p)
{
    if (p.a == 0)
        return '.';
    if (p.r == 255 && p.g == 0 && p.b == 0)
        return 'R';
    if (p.r == 0 && p.g == 0 && p.b == 0)
        return '#';
    return '?';
}

ALLEGRO_BITMAP *make_bitmap(const std::vector<std::string> &rows, int format)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(format);
    ALLEGRO_BITMAP *b = al_create_bitmap(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    al_set_target_bitmap(b);
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            al_put_pixel(static_cast<int>(x), static_cast<int>(y), color_of(rows[y][x]));
    al_restore_state(&state);
    return b;
}

std::vector<std::string> picture_of(ALLEGRO_BITMAP *b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < al_get_bitmap_height(b); y++) {
        std::string row;
        for (int x = 0; x < al_get_bitmap_width(b); x++)
            row += char_of(test_pixel(b, x, y));
        rows.push_back(row);
    }
    return rows;
}

struct FillCase {
    const char *name;
    std::vector<std::string> before;
    int x, y;
    char color;
    std::vector<std::string> after;
};

const FillCase fill_cases[] = {
    {"closed outline, start inside",
     {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."},
     3, 2, 'R',
     {".......", ".#####.", ".#RRR#.", ".#RRR#.", ".#####.", "......."}},
    {"closed outline, start outside",
     {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."},
     0, 5, 'R',
     {"RRRRRRR", "R#####R", "R#...#R", "R#...#R", "R#####R", "RRRRRRR"}},
    {"no leak through a diagonal step",
     {"...#....", "...#....", "....#...", "....#...", "#####..."},
     0, 0, 'R',
     {"RRR#....", "RRR#....", "RRRR#...", "RRRR#...", "#####..."}},
    {"diagonal gap in a wall",
     {"..#.", ".#..", "#...", "...."},
     0, 0, 'R',
     {"RR#.", "R#..", "#...", "...."}},
    {"erasing with transparent",
     {"RRR#RR", "R#R#RR", "RRR#RR"},
     0, 0, '.',
     {"...#RR", ".#.#RR", "...#RR"}},
    {"U shape opening downwards, start in one arm",
     {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.#.#.#", "###.###"},
     1, 4, 'R',
     {"#######", "#RRRRR#", "#R###R#", "#R#.#R#", "#R#.#R#", "###.###"}},
    {"winding corridor that turns back upwards",
     {"#.#.....", "#.#.###.", "#.#.#.#.", "#...#.#.", "#####.#.", ".......#"},
     1, 0, 'R',
     {"#R#RRRRR", "#R#R###R", "#R#R#.#R", "#RRR#.#R", "#####.#R", ".......#"}},
    {"start pixel already of the fill colour",
     {"RR.", "..."},
     0, 0, 'R',
     {"RR.", "..."}},
    {"start point outside the bitmap",
     {"...", "..."},
     3, 0, 'R',
     {"...", "..."}},
    {"negative start point",
     {"...", "..."},
     -1, 1, 'R',
     {"...", "..."}},
};

// The fill compares whole pixel values for the 8-bit RGBA formats and
// colours for the others; both must fill the same pixels.
const int formats[] = {ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE,
                       ALLEGRO_PIXEL_FORMAT_RGBA_4444, ALLEGRO_PIXEL_FORMAT_ABGR_F32};

TEST(FloodFill, FillsTheFourWayRegionAroundTheStartPixel)
{
    for (int format : formats) {
        for (const FillCase &c : fill_cases) {
            ALLEGRO_BITMAP *b = make_bitmap(c.before, format);
            ASSERT_NE(b, nullptr);
            ALLEGRO_BITMAP *target = al_get_target_bitmap();
            flood_fill(b, c.x, c.y, color_of(c.color));
            EXPECT_EQ(picture_of(b), c.after) << c.name << ", format " << format;
            EXPECT_EQ(al_get_target_bitmap(), target) << "the previous target is current again";
            EXPECT_FALSE(al_is_bitmap_locked(b)) << c.name;
            al_destroy_bitmap(b);
        }
    }
}

TEST(FloodFill, FillsAWholeTransparentFace)
{
    ALLEGRO_BITMAP *face = make_bitmap(std::vector<std::string>(58, std::string(64, '.')), ALLEGRO_PIXEL_FORMAT_ANY);
    flood_fill(face, 40, 30, color_of('R'));
    int red = 0;
    for (const std::string &row : picture_of(face))
        red += static_cast<int>(std::count(row.begin(), row.end(), 'R'));
    EXPECT_EQ(red, 64 * 58);
    al_destroy_bitmap(face);
}

// A face that is a sub-bitmap of a wider image is filled as a bitmap of its
// own: the fill stops at its edges though the colour goes on beside it.
TEST(FloodFill, StopsAtTheEdgesOfASubBitmap)
{
    ALLEGRO_BITMAP *image = make_bitmap(std::vector<std::string>(6, std::string(16, '.')), ALLEGRO_PIXEL_FORMAT_ANY);
    ALLEGRO_BITMAP *face = al_create_sub_bitmap(image, 4, 1, 4, 4);
    flood_fill(face, 1, 1, color_of('R'));
    const std::vector<std::string> expected = {
        "................", "....RRRR........", "....RRRR........",
        "....RRRR........", "....RRRR........", "................",
    };
    EXPECT_EQ(picture_of(image), expected);
    al_destroy_bitmap(face);
    al_destroy_bitmap(image);
}

// The picture after filling the '.' region around (x, y) with 'R', found
// pixel by pixel.
std::vector<std::string> plain_fill(std::vector<std::string> rows, int x, int y)
{
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    std::vector<std::pair<int, int>> stack{{x, y}};
    rows[y][x] = 'R';
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; k++) {
            int nx = px + dx[k], ny = py + dy[k];
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && rows[ny][nx] == '.') {
                rows[ny][nx] = 'R';
                stack.push_back({nx, ny});
            }
        }
    }
    return rows;
}

// '.' with about `walls` per cent of '#' pixels, from a fixed seed.
std::vector<std::string> speckled(int w, int h, int walls, unsigned seed)
{
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            seed = seed * 1103515245u + 12345u;
            if (static_cast<int>((seed >> 16) % 100) < walls)
                rows[y][x] = '#';
        }
    return rows;
}

// The run table after a fill that made `after` ('R' the filled pixels) from
// a start on row `start_y`: entry r holds a run of row r, or is untouched
// when row r has no filled pixel; a row's runs are chained from its entry
// and are exactly the row's stretches of filled pixels, each once; no run
// still has rows to look at.
void expect_run_table(const std::vector<std::string> &after, int start_y, const std::string &what)
{
    const int h = static_cast<int>(after.size());
    ASSERT_GE(flood_count, h) << what;
    int entries = h;
    for (int r = 0; r < h; r++) {
        std::vector<std::pair<int, int>> stretches;
        const std::string &row = after[r];
        for (size_t x = 0; x < row.size(); x++)
            if (row[x] == 'R' && (x == 0 || row[x - 1] != 'R')) {
                size_t end = x;
                while (end + 1 < row.size() && row[end + 1] == 'R')
                    end++;
                stretches.push_back({static_cast<int>(x), static_cast<int>(end)});
            }
        const FLOOD_SEGMENT &first = flood_scratch[r];
        if (stretches.empty()) {
            EXPECT_EQ(first.flags, 0) << what << ", row " << r;
            EXPECT_EQ(first.left, 32767) << what << ", row " << r;
            EXPECT_EQ(first.right, -32768) << what << ", row " << r;
            EXPECT_EQ(first.y, start_y) << what << ", row " << r;
            EXPECT_EQ(first.next, 0) << what << ", row " << r;
            continue;
        }
        std::vector<std::pair<int, int>> chained;
        for (int i = r;;) {
            const FLOOD_SEGMENT &s = flood_scratch[i];
            EXPECT_EQ(s.flags, FLOOD_SEGMENT_USED) << what << ", entry " << i;
            EXPECT_EQ(s.y, r) << what << ", entry " << i;
            chained.push_back({s.left, s.right});
            if (!s.next)
                break;
            ASSERT_GE(s.next, h) << what << ", entry " << i;
            ASSERT_LT(s.next, flood_count) << what << ", entry " << i;
            ASSERT_LE(chained.size(), stretches.size()) << what << ", row " << r << " chains too many runs";
            i = s.next;
        }
        std::sort(chained.begin(), chained.end());
        EXPECT_EQ(chained, stretches) << what << ", row " << r;
        entries += static_cast<int>(stretches.size()) - 1;
    }
    EXPECT_EQ(flood_count, entries) << what;
}

// Fills `rows` from (x, y) and checks the picture and the whole run table
// against a plain search.
void expect_fill_like_plain_search(const std::vector<std::string> &rows, int x, int y, const std::string &shape)
{
    const std::string what = shape + ", from (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    const std::vector<std::string> expected = plain_fill(rows, x, y);
    ALLEGRO_BITMAP *b = make_bitmap(rows, ALLEGRO_PIXEL_FORMAT_ARGB_8888);
    flood_fill(b, x, y, color_of('R'));
    EXPECT_EQ(picture_of(b), expected) << what;
    expect_run_table(expected, y, what);
    al_destroy_bitmap(b);
}

// Regions whose rows hold many separate runs, met in every order: the fill
// reaches exactly the pixels a plain 4-way search reaches.
TEST(FloodFill, AgreesWithAPlainSearchOnAMaze)
{
    const int w = 61, h = 47;
    std::vector<std::string> rows = speckled(w, h, 38, 12345);
    rows[h / 2][w / 2] = '.';
    const std::vector<std::string> expected = plain_fill(rows, w / 2, h / 2);
    for (int format : formats) {
        ALLEGRO_BITMAP *b = make_bitmap(rows, format);
        flood_fill(b, w / 2, h / 2, color_of('R'));
        EXPECT_EQ(picture_of(b), expected) << "format " << format;
        al_destroy_bitmap(b);
    }
}

// Pictures of many widths, one pixel wide or high, with starts at their edges
// and corners: the fill agrees with a plain search, and the run table holds
// exactly the filled runs.
TEST(FloodFill, AgreesWithAPlainSearchAcrossWidthsAndEdges)
{
    struct Shape {
        int w, h, walls;
    };
    const Shape shapes[] = {{1, 1, 0},   {1, 40, 10},  {40, 1, 10},  {63, 9, 30},   {64, 9, 30},
                            {65, 9, 30}, {129, 7, 35}, {1023, 3, 20}, {1025, 4, 25}, {2100, 5, 30}};
    unsigned seed = 7;
    for (const Shape &shape : shapes) {
        const std::vector<std::string> rows = speckled(shape.w, shape.h, shape.walls, seed++);
        const std::pair<int, int> starts[] = {{0, 0},
                                              {shape.w - 1, 0},
                                              {0, shape.h - 1},
                                              {shape.w - 1, shape.h - 1},
                                              {shape.w / 2, shape.h / 2}};
        for (const auto &[x, y] : starts) {
            if (rows[y][x] != '.')
                continue;
            const std::vector<std::string> expected = plain_fill(rows, x, y);
            for (int format : {ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_PIXEL_FORMAT_RGBA_4444}) {
                ALLEGRO_BITMAP *b = make_bitmap(rows, format);
                ASSERT_NE(b, nullptr);
                flood_fill(b, x, y, color_of('R'));
                const std::string what = std::to_string(shape.w) + "x" + std::to_string(shape.h) + " from (" +
                                         std::to_string(x) + ", " + std::to_string(y) + "), format " +
                                         std::to_string(format);
                EXPECT_EQ(picture_of(b), expected) << what;
                expect_run_table(expected, y, what);
                al_destroy_bitmap(b);
            }
        }
    }
}

// One long row, filled from either end, and a row whose open stretch starts
// and ends far from the start pixel: the fill scans the row in both
// directions.
TEST(FloodFill, FillsLongRowsFromEitherEnd)
{
    const int w = 3000;
    std::vector<std::string> rows = {std::string(w, '.'), std::string(w, '#'), std::string(w, '.')};
    rows[1][2999] = '.';
    rows[2][5] = '#';
    rows[2][2950] = '#';
    const std::pair<int, int> starts[] = {{0, 0}, {2999, 0}, {1500, 2}, {6, 2}, {2949, 2}, {3, 2}};
    for (const auto &[x, y] : starts) {
        const std::vector<std::string> expected = plain_fill(rows, x, y);
        ALLEGRO_BITMAP *b = make_bitmap(rows, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);
        flood_fill(b, x, y, color_of('R'));
        const std::string what = "from (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        EXPECT_EQ(picture_of(b), expected) << what;
        expect_run_table(expected, y, what);
        al_destroy_bitmap(b);
    }
}

// Two open rows with a wall between them that has one door: filled from
// either end of either row, a stretch runs to the far edge, and the fill must
// look along all of it to find the door, at the edges or anywhere between.
TEST(FloodFill, FindsADoorAnywhereAlongALongStretch)
{
    const struct {
        int w, door;
    } shapes[] = {{64, 0}, {64, 63}, {128, 0}, {128, 127}, {128, 63}, {128, 64}, {1024, 1023}, {2048, 0}, {2048, 2047}};
    for (const auto &shape : shapes) {
        std::vector<std::string> rows = {std::string(shape.w, '.'), std::string(shape.w, '#'), std::string(shape.w, '.')};
        rows[1][shape.door] = '.';
        const std::pair<int, int> starts[] = {{0, 0}, {shape.w - 1, 0}, {0, 2}, {shape.w - 1, 2}};
        for (const auto &[x, y] : starts) {
            expect_fill_like_plain_search(rows, x, y,
                                          std::to_string(shape.w) + " wide, door at " + std::to_string(shape.door));
        }
    }
}

// Long stretches found from long stretches: where a stretch reaches past the
// one it was found from, on either side, the fill looks back along the part
// that reaches past and finds the region beyond the wall; where it lies
// within, there is nothing to find.
TEST(FloodFill, LooksBackAlongAStretchWiderThanTheOneItCameFrom)
{
    const struct {
        int w, wall;
    } shapes[] = {{300, 101}, {300, 200}, {300, 64}, {300, 127}, {1100, 1030}};
    for (const auto &shape : shapes) {
        // The first row has a wall that the rows below do not have.
        std::vector<std::string> rows(4, std::string(shape.w, '.'));
        rows[0][shape.wall] = '#';
        rows[2] = std::string(shape.w, '#');
        rows[2][shape.w / 2] = '.';
        const std::pair<int, int> starts[] = {{0, 0}, {shape.w - 1, 0}, {0, 3}, {shape.w - 1, 3}, {0, 1}};
        for (const auto &[x, y] : starts) {
            expect_fill_like_plain_search(rows, x, y,
                                          std::to_string(shape.w) + " wide, wall at " + std::to_string(shape.wall));
        }
    }
}

// A comb: a bar with thousands of teeth hanging from it, so that looking
// below the bar finds more runs at once than any fill before needed room
// for; then a small fill again. Each time the fill agrees with a plain search.
TEST(FloodFill, FillsACombWithThousandsOfTeeth)
{
    const int w = 6001, h = 4;
    std::vector<std::string> comb(h, std::string(w, '#'));
    comb[0] = std::string(w, '.');
    for (int x = 0; x < w; x += 2)
        for (int y = 1; y < h; y++)
            comb[y][x] = '.';
    const std::vector<std::string> small = {"..#", ".##", "..."};
    const struct {
        const std::vector<std::string> &rows;
        int x, y;
    } fills[] = {{small, 0, 0}, {comb, 3000, 3}, {comb, 1, 0}, {small, 2, 2}};
    for (const auto &fill : fills) {
        const std::vector<std::string> expected = plain_fill(fill.rows, fill.x, fill.y);
        ALLEGRO_BITMAP *b = make_bitmap(fill.rows, ALLEGRO_PIXEL_FORMAT_ARGB_8888);
        flood_fill(b, fill.x, fill.y, color_of('R'));
        const std::string what = std::to_string(fill.rows[0].size()) + " wide, from (" + std::to_string(fill.x) +
                                 ", " + std::to_string(fill.y) + ")";
        EXPECT_EQ(picture_of(b), expected) << what;
        expect_run_table(expected, fill.y, what);
        al_destroy_bitmap(b);
    }
}

TEST(FloodFill, RunTableRecordsTheFirstRunOfEachRowAtItsRow)
{
    ALLEGRO_BITMAP *b = make_bitmap({"..#..", "..#..", "....."}, ALLEGRO_PIXEL_FORMAT_ANY);
    flood_fill(b, 0, 0, color_of('R'));
    ASSERT_GE(flood_count, 4); // three rows, a second run on rows 0 or 1
    EXPECT_EQ(flood_scratch[0].y, 0);
    EXPECT_EQ(flood_scratch[0].left, 0);
    EXPECT_EQ(flood_scratch[0].right, 1);
    EXPECT_EQ(flood_scratch[2].left, 0);
    EXPECT_EQ(flood_scratch[2].right, 4);
    // The runs right of the wall are chained behind their row's first run.
    int chained = 0;
    for (int r = 0; r < 2; r++) {
        int next = flood_scratch[r].next;
        ASSERT_GE(next, 3);
        ASSERT_LT(next, flood_count);
        EXPECT_EQ(flood_scratch[next].y, r);
        EXPECT_EQ(flood_scratch[next].left, 3);
        EXPECT_EQ(flood_scratch[next].right, 4);
        chained++;
    }
    EXPECT_EQ(chained, 2);
    for (int i = 0; i < flood_count; i++)
        EXPECT_EQ(flood_scratch[i].flags, FLOOD_SEGMENT_USED) << "entry " << i << " still has rows to look at";
    al_destroy_bitmap(b);
}

TEST(FloodFill, RowsNeverReachedKeepEmptyEntries)
{
    ALLEGRO_BITMAP *b = make_bitmap({"...", "###", "..."}, ALLEGRO_PIXEL_FORMAT_ANY);
    flood_fill(b, 1, 2, color_of('R'));
    ASSERT_EQ(flood_count, 3);
    EXPECT_EQ(flood_scratch[0].flags, 0);
    EXPECT_EQ(flood_scratch[0].left, 32767);
    EXPECT_EQ(flood_scratch[0].right, -32768);
    EXPECT_EQ(flood_scratch[0].y, 2) << "marked with the start row";
    EXPECT_EQ(flood_scratch[2].flags, FLOOD_SEGMENT_USED);
    EXPECT_EQ(picture_of(b), (std::vector<std::string>{"...", "###", "RRR"}));
    al_destroy_bitmap(b);
}

// The filled pixels get exactly the colour's four bytes, half-transparent
// ones included, in every format that holds them.
TEST(FloodFill, WritesTheColourAsItIs)
{
    const ALLEGRO_COLOR color = al_map_rgba(123, 45, 67, 89);
    for (int format : {ALLEGRO_PIXEL_FORMAT_ARGB_8888, ALLEGRO_PIXEL_FORMAT_RGBA_8888, ALLEGRO_PIXEL_FORMAT_ABGR_8888,
                       ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_PIXEL_FORMAT_ABGR_F32}) {
        ALLEGRO_BITMAP *b = make_bitmap({"..#", ".##", "#.."}, format);
        flood_fill(b, 1, 0, color);
        const TestRGBA filled = test_pixel(b, 0, 1), wall = test_pixel(b, 2, 0), beyond = test_pixel(b, 2, 2);
        EXPECT_EQ(filled.r, 123) << "format " << format;
        EXPECT_EQ(filled.g, 45) << "format " << format;
        EXPECT_EQ(filled.b, 67) << "format " << format;
        EXPECT_EQ(filled.a, 89) << "format " << format;
        EXPECT_EQ(char_of(wall), '#') << "format " << format;
        EXPECT_EQ(char_of(beyond), '.') << "format " << format;
        EXPECT_EQ(char_of(test_pixel(b, 1, 0)), '?') << "format " << format << ": the start pixel is filled";
        al_destroy_bitmap(b);
    }
}

TEST(FloodFill, SameColorComparesEightBitChannels)
{
    EXPECT_TRUE(same_color(al_map_rgba(10, 20, 30, 40), al_map_rgba_f(10 / 255.0f, 20 / 255.0f, 30 / 255.0f,
                                                                      40 / 255.0f)));
    EXPECT_FALSE(same_color(al_map_rgba(10, 20, 30, 40), al_map_rgba(10, 20, 30, 41)));
    EXPECT_FALSE(same_color(al_map_rgba(0, 0, 0, 0), al_map_rgba(0, 0, 0, 255)));
}

} // namespace
