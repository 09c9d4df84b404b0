// The scan-line flood fill: 4-way regions, outlines, erasing, sub-bitmaps,
// in each pixel format it treats its own way.
#include "editor/flood_fill.h"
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

// The fill compares whole words for the 8-bit RGBA formats and colours for
// the others; both must fill the same pixels.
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

// Regions whose rows hold many separate runs, met in every order: the fill
// reaches exactly the pixels a plain 4-way search reaches.
TEST(FloodFill, AgreesWithAPlainSearchOnAMaze)
{
    const int w = 61, h = 47;
    std::vector<std::string> rows(h, std::string(w, '.'));
    unsigned seed = 12345;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 100 < 38)
                rows[y][x] = '#';
        }
    rows[h / 2][w / 2] = '.';
    std::vector<std::string> expected = rows;
    std::vector<std::pair<int, int>> stack{{w / 2, h / 2}};
    expected[h / 2][w / 2] = 'R';
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; k++) {
            int nx = x + dx[k], ny = y + dy[k];
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && expected[ny][nx] == '.') {
                expected[ny][nx] = 'R';
                stack.push_back({nx, ny});
            }
        }
    }
    for (int format : formats) {
        ALLEGRO_BITMAP *b = make_bitmap(rows, format);
        flood_fill(b, w / 2, h / 2, color_of('R'));
        EXPECT_EQ(picture_of(b), expected) << "format " << format;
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

TEST(FloodFill, SameColorComparesEightBitChannels)
{
    EXPECT_TRUE(same_color(al_map_rgba(10, 20, 30, 40), al_map_rgba_f(10 / 255.0f, 20 / 255.0f, 30 / 255.0f,
                                                                      40 / 255.0f)));
    EXPECT_FALSE(same_color(al_map_rgba(10, 20, 30, 40), al_map_rgba(10, 20, 30, 41)));
    EXPECT_FALSE(same_color(al_map_rgba(0, 0, 0, 0), al_map_rgba(0, 0, 0, 255)));
}

} // namespace
