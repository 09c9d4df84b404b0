// Nine-patch bitmaps: marker reading and refusals, padding, layout with its
// remainder rule, and drawing.
#include "qvgui/nine_patch.h"

#include "pixel_art.h"
#include "support/test_support.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

namespace {

// The default frame: one stretch marker each way, a black-bordered white
// square as content, no padding marked.
const std::vector<std::string> frame_7x7 = {
    "...#...",
    ".#####.",
    ".#www#.",
    "##www#.",
    ".#www#.",
    ".#####.",
    ".......",
};

// One expected span on an axis: its offset and length in source pixels, counted with the one-pixel
// marker border included, and its share of the stretch.
struct SpanExpect {
    int offset, length;
    float ratio;
};

// Compares spans in order. The count is asserted first, so the loop never indexes past the spans
// the axis holds. EXPECT_FLOAT_EQ allows for ratios such as 1/3 that are not exact in binary.
void expect_spans(const NINE_PATCH_AXIS &axis, const std::vector<SpanExpect> &spans)
{
    ASSERT_EQ(static_cast<int>(spans.size()), axis.count);
    for (int i = 0; i < axis.count; i++) {
        EXPECT_EQ(spans[i].offset, axis.spans[i].offset) << "span " << i;
        EXPECT_EQ(spans[i].length, axis.spans[i].length) << "span " << i;
        EXPECT_FLOAT_EQ(spans[i].ratio, axis.spans[i].ratio) << "span " << i;
    }
}

// Hands the pixel-art bitmap over with true. Tests built this way destroy only the nine-patch,
// never the image.
NINE_PATCH_BITMAP *make(const std::vector<std::string> &rows)
{
    return create_nine_patch_bitmap(pixel_art(rows), true);
}

} // namespace

TEST(NinePatchRead, SingleMarkersGiveThreeSpansPerAxis)
{
    NINE_PATCH_BITMAP *p = make(frame_7x7);
    ASSERT_NE(nullptr, p);
    // The single top marker at x = 3 splits interior columns 1 to 5 into fixed 1-2, stretch 3 and
    // fixed 4-5. The only stretch run takes ratio 1.
    expect_spans(p->h, {{1, 2, 0}, {3, 1, 1}, {4, 2, 0}});
    expect_spans(p->v, {{1, 2, 0}, {3, 1, 1}, {4, 2, 0}});
    // The minimum is the sum of the fixed spans, 2 + 2. The width is the image's 7 columns less
    // the two border columns.
    EXPECT_EQ(4, get_nine_patch_bitmap_min_width(p));
    EXPECT_EQ(4, get_nine_patch_bitmap_min_height(p));
    EXPECT_EQ(5, get_nine_patch_bitmap_width(p));
    EXPECT_EQ(5, get_nine_patch_bitmap_height(p));
    NINE_PATCH_PADDING pad;
    get_nine_patch_padding(p, &pad);
    // -1 on every side means no padding run was marked.
    EXPECT_EQ(-1, pad.top);
    EXPECT_EQ(-1, pad.right);
    EXPECT_EQ(-1, pad.bottom);
    EXPECT_EQ(-1, pad.left);
    // Nothing has been drawn yet, so no layout size is cached.
    EXPECT_EQ(0, p->cached_w);
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchRead, RunsAlternateAndShareTheStretch)
{
    // Columns: stretch 1, fixed 1 (white counts as fixed), stretch 2, fixed 2.
    NINE_PATCH_BITMAP *p = make({
        "w#w##..w",
        "........",
        "#.......",
        "........",
    });
    ASSERT_NE(nullptr, p);
    // Three stretch pixels in all, so the runs of lengths 1 and 2 take 1/3 and 2/3. The left
    // column's '#' at row 2 makes row 1 fixed and row 2 stretch.
    expect_spans(p->h, {{1, 1, 1.0f / 3}, {2, 1, 0}, {3, 2, 2.0f / 3}, {5, 2, 0}});
    expect_spans(p->v, {{1, 1, 0}, {2, 1, 1}});
    // Fixed spans 1 + 2 give a minimum width of 3; the single fixed row gives a minimum height of
    // 1.
    EXPECT_EQ(3, get_nine_patch_bitmap_min_width(p));
    EXPECT_EQ(1, get_nine_patch_bitmap_min_height(p));
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchRead, PaddingFromBottomRowAndRightColumn)
{
    // Bottom row: black from x = 2 to 4, a red pixel among them is ignored.
    // Right column: black at y = 1 and 2.
    NINE_PATCH_BITMAP *p = make({
        "...#...",
        "......#",
        "#.....#",
        ".......",
        ".......",
        ".......",
        "..#r#..",
    });
    ASSERT_NE(nullptr, p);
    NINE_PATCH_PADDING pad;
    get_nine_patch_padding(p, &pad);
    // Interior columns run from 1 to 5 and the padding run from 2 to 4, so left = 2 - 1 and right
    // = 5 - 4. Likewise interior rows 1 to 5 against the run at 1-2 give top 0 and bottom 3.
    EXPECT_EQ(1, pad.left);
    EXPECT_EQ(1, pad.right);
    EXPECT_EQ(0, pad.top);
    EXPECT_EQ(3, pad.bottom);
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchRead, IgnoredBottomRowColours)
{
    // Grey, green and half-transparent pixels in the padding rows change nothing.
    NINE_PATCH_BITMAP *p = make({
        "...#...",
        "......x",
        "#.....g",
        "......h",
        ".......",
        ".......",
        ".xgh...",
    });
    ASSERT_NE(nullptr, p);
    NINE_PATCH_PADDING pad;
    get_nine_patch_padding(p, &pad);
    // Only black counts as a padding marker, so none of these sides is marked.
    EXPECT_EQ(-1, pad.left);
    EXPECT_EQ(-1, pad.right);
    EXPECT_EQ(-1, pad.top);
    EXPECT_EQ(-1, pad.bottom);
    destroy_nine_patch_bitmap(p);
}

// Each picture breaks one rule: a marker that is neither transparent, black nor white, a non-white
// corner, two padding runs on one side, or no interior column or row at all.
TEST(NinePatchRead, RefusesInvalidImages)
{
    struct Case {
        const char *why;
        std::vector<std::string> rows;
    } cases[] = {
        {"half-transparent top marker", {"..h..", ".....", "#....", ".....", "....."}},
        {"half-transparent left marker", {"..#..", ".....", "h....", ".....", "....."}},
        {"red top marker", {".r#..", ".....", "#....", ".....", "....."}},
        {"grey left marker", {"..#..", "x....", "#....", ".....", "....."}},
        {"red corner", {"r.#..", ".....", "#....", ".....", "....."}},
        {"black corner", {"..#..", ".....", "#....", ".....", "....#"}},
        {"second padding run", {"..#....", ".......", "#......", ".......", ".#.#..."}},
        {"second padding run in the column", {"..#..", "....#", "#....", "....#", "....."}},
        {"no content columns", {"..", "..", ".."}},
        {"no content rows", {"...", "..."}},
    };
    for (const Case &c : cases) {
        ALLEGRO_BITMAP *image = pixel_art(c.rows);
        ASSERT_NE(nullptr, image);
        // The image is passed with true; on refusal the caller still destroys it below.
        EXPECT_EQ(nullptr, create_nine_patch_bitmap(image, true)) << c.why;
        // A refused image stays the caller's, unlocked.
        EXPECT_FALSE(al_is_bitmap_locked(image)) << c.why;
        al_destroy_bitmap(image);
    }
    // A null image is refused.
    EXPECT_EQ(nullptr, create_nine_patch_bitmap(nullptr, false));
}

TEST(NinePatchRead, WhiteCornersAndThreeByThreeAreAccepted)
{
    // The only interior pixel is a stretch column, so the minimum width is 0 while the content is
    // one pixel wide.
    NINE_PATCH_BITMAP *p = make({"w#w", "#rw", "www"});
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, get_nine_patch_bitmap_min_width(p));
    EXPECT_EQ(1, get_nine_patch_bitmap_width(p));
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchLayout, StretchRemainderGoesToTheLastStretchRun)
{
    NINE_PATCH_BITMAP *p = make({
        "w#w##..w",
        "........",
        "#.......",
        "........",
    });
    ASSERT_NE(nullptr, p);
    PixelCanvas canvas(20, 20);
    // The picture is the one from RunsAlternateAndShareTheStretch: minimum width 3, so 10 pixels
    // of stretch. The 1/3 run gets 10/3, truncated to 3. The 2/3 run gets 6, and the leftover 1
    // goes to it as the last stretch run.
    draw_nine_patch_bitmap(p, al_map_rgb(255, 255, 255), 0, 0, 13, 5);
    // Drawing lays out for the requested size and caches that size.
    EXPECT_EQ(13, p->cached_w);
    EXPECT_EQ(5, p->cached_h);
    const NINE_PATCH_SPAN *s = p->h.spans;
    EXPECT_EQ(0, s[0].dest_offset);
    EXPECT_EQ(3, s[0].dest_length);
    EXPECT_EQ(3, s[1].dest_offset);
    EXPECT_EQ(1, s[1].dest_length);
    EXPECT_EQ(4, s[2].dest_offset);
    EXPECT_EQ(7, s[2].dest_length) << "6 from the ratio plus the remaining 1";
    EXPECT_EQ(11, s[3].dest_offset) << "the span after it moves by the remainder";
    EXPECT_EQ(2, s[3].dest_length);
    // Vertically, height 5 less the one fixed row leaves 4 for the single stretch row.
    EXPECT_EQ(1, p->v.spans[0].dest_length);
    EXPECT_EQ(1, p->v.spans[1].dest_offset);
    EXPECT_EQ(4, p->v.spans[1].dest_length);
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchLayout, WithoutStretchTheFirstSpanTakesTheDifference)
{
    // The top row has no marker, so the three interior columns form one fixed span.
    NINE_PATCH_BITMAP *p = make({".....", "#....", "....."});
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(1, p->h.count);
    PixelCanvas canvas(10, 10);
    draw_nine_patch_bitmap(p, al_map_rgb(255, 255, 255), 0, 0, 7, 1);
    // With nothing to stretch, the first span absorbs the extra: 3 + 4 = 7.
    EXPECT_EQ(7, p->h.spans[0].dest_length);
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchDraw, ContentSizeIsCopiedUnscaled)
{
    NINE_PATCH_BITMAP *p = make({
        "...#...",
        ".rgbwx.",
        ".#rrrg.",
        "#xwwwb.",
        ".grrr#.",
        ".bxwgr.",
        ".......",
    });
    ASSERT_NE(nullptr, p);
    PixelCanvas canvas(9, 9);
    // At exactly the content size of 5 x 5, drawn at (2, 3), each source pixel (x + 1, y + 1)
    // should land unchanged at (x + 2, y + 3).
    draw_nine_patch_bitmap(p, al_map_rgb(255, 255, 255), 2, 3, 5, 5);
    ALLEGRO_BITMAP *src = get_nine_patch_bitmap_source(p);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(test_pixel(src, x + 1, y + 1), test_pixel(canvas.bitmap, x + 2, y + 3)) << x << "," << y;
    // The columns just outside the drawn area stay transparent.
    EXPECT_EQ(0, test_pixel(canvas.bitmap, 1, 3).a);
    EXPECT_EQ(0, test_pixel(canvas.bitmap, 7, 3).a);
    EXPECT_EQ(0, p->cached_w) << "the fast path lays nothing out";
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchDraw, StretchesTheMiddleAndKeepsTheEdges)
{
    NINE_PATCH_BITMAP *p = make(frame_7x7);
    ASSERT_NE(nullptr, p);
    PixelCanvas canvas(12, 6);
    draw_nine_patch_bitmap(p, al_map_rgb(255, 255, 255), 1, 1, 10, 4);
    // The extra 10 - 4 = 6 columns go to the single stretch column. Vertically the extra is 4 - 4
    // = 0, so the stretch row vanishes.
    EXPECT_EQ(6, p->h.spans[1].dest_length);
    EXPECT_EQ(0, p->v.spans[1].dest_length);
    const TestRGBA black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
    // Rows 0-1 of the drawing come from source rows 1-2, rows 2-3 from 4-5.
    for (int x = 1; x <= 10; x++) {
        EXPECT_EQ(black, test_pixel(canvas.bitmap, x, 1)) << x;
        EXPECT_EQ(black, test_pixel(canvas.bitmap, x, 4)) << x;
    }
    // Destination columns are fixed 1-2, stretch 3-8 and fixed 9-10. Source row 2 reads '#', 'w',
    // 'w' stretched, 'w', '#', so only the outer two are black.
    EXPECT_EQ(black, test_pixel(canvas.bitmap, 1, 2));
    EXPECT_EQ(black, test_pixel(canvas.bitmap, 10, 2));
    for (int x = 2; x <= 9; x++)
        EXPECT_EQ(white, test_pixel(canvas.bitmap, x, 2)) << x;
    EXPECT_EQ(0, test_pixel(canvas.bitmap, 0, 2).a);
    EXPECT_EQ(0, test_pixel(canvas.bitmap, 11, 2).a);
    EXPECT_EQ(0, test_pixel(canvas.bitmap, 5, 5).a);
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchDraw, TintMultipliesEveryPart)
{
    NINE_PATCH_BITMAP *p = make(frame_7x7);
    ASSERT_NE(nullptr, p);
    PixelCanvas canvas(8, 8);
    draw_nine_patch_bitmap(p, al_map_rgba(255, 0, 0, 255), 0, 0, 8, 8);
    // White times the red tint gives red; the black border stays black, since multiplying zero
    // leaves zero.
    EXPECT_EQ((TestRGBA{255, 0, 0, 255}), test_pixel(canvas.bitmap, 4, 4));
    EXPECT_EQ((TestRGBA{0, 0, 0, 255}), test_pixel(canvas.bitmap, 0, 0));
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchDraw, SmallerThanTheFixedPartsDrawsNothing)
{
    NINE_PATCH_BITMAP *p = make(frame_7x7);
    ASSERT_NE(nullptr, p);
    PixelCanvas canvas(8, 8);
    // Either side below the minimum of 4 draws nothing at all, not a clipped frame.
    draw_nine_patch_bitmap(p, al_map_rgb(255, 255, 255), 0, 0, 3, 6);
    draw_nine_patch_bitmap(p, al_map_rgb(255, 255, 255), 0, 0, 6, 3);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(0, test_pixel(canvas.bitmap, x, y).a) << x << "," << y;
    draw_nine_patch_bitmap(p, al_map_rgb(255, 255, 255), 0, 0, 4, 4);
    EXPECT_EQ(255, test_pixel(canvas.bitmap, 0, 0).a) << "the minimum size draws";
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchDraw, BitmapFromNinePatchRestoresTheTarget)
{
    NINE_PATCH_BITMAP *p = make(frame_7x7);
    ASSERT_NE(nullptr, p);
    PixelCanvas canvas(2, 2);
    // Renders into a new bitmap of the requested size and restores the caller's target afterwards.
    ALLEGRO_BITMAP *made = create_bitmap_from_nine_patch(p, 9, 6);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(canvas.bitmap, al_get_target_bitmap());
    EXPECT_EQ(9, al_get_bitmap_width(made));
    EXPECT_EQ(6, al_get_bitmap_height(made));
    EXPECT_EQ((TestRGBA{0, 0, 0, 255}), test_pixel(made, 0, 0));
    EXPECT_EQ((TestRGBA{255, 255, 255, 255}), test_pixel(made, 4, 3));
    EXPECT_EQ((TestRGBA{0, 0, 0, 255}), test_pixel(made, 8, 5));
    al_destroy_bitmap(made);

    ALLEGRO_BITMAP *empty = create_bitmap_from_nine_patch(p, 3, 3);
    ASSERT_NE(nullptr, empty);
    // Below the minimum size the bitmap is still made but left fully transparent.
    EXPECT_EQ(0, test_pixel(empty, 1, 1).a) << "too small: left transparent";
    al_destroy_bitmap(empty);
    // A zero width gives no bitmap.
    EXPECT_EQ(nullptr, create_bitmap_from_nine_patch(p, 0, 5));
    destroy_nine_patch_bitmap(p);
}

TEST(NinePatchLoad, FromFileOrNothing)
{
    std::string dir = test_make_temp_dir("ninepatch");
    ASSERT_FALSE(dir.empty());
    ALLEGRO_BITMAP *image = pixel_art(frame_7x7);
    std::string good = dir + "/frame.png";
    // Saving as PNG goes through the image addon included above.
    ASSERT_TRUE(al_save_bitmap(good.c_str(), image));
    al_destroy_bitmap(image);

    NINE_PATCH_BITMAP *p = load_nine_patch_bitmap(good.c_str());
    ASSERT_NE(nullptr, p);
    // A loaded nine-patch owns the bitmap it decoded.
    EXPECT_TRUE(p->owns_bitmap);
    EXPECT_EQ(4, get_nine_patch_bitmap_min_width(p));
    destroy_nine_patch_bitmap(p);

    ALLEGRO_BITMAP *bad = pixel_art({"r#...", ".....", "#....", ".....", "....."});
    std::string refused = dir + "/bad.png";
    ASSERT_TRUE(al_save_bitmap(refused.c_str(), bad));
    al_destroy_bitmap(bad);
    // A file that decodes but breaks a marker rule is refused like the in-memory image.
    EXPECT_EQ(nullptr, load_nine_patch_bitmap(refused.c_str()));

    std::string garbage = dir + "/garbage.png";
    // A PNG signature followed by junk fails to decode.
    ASSERT_TRUE(test_write_file(garbage, "\x89PNG\r\n\x1a\nnot really"));
    EXPECT_EQ(nullptr, load_nine_patch_bitmap(garbage.c_str()));
    EXPECT_EQ(nullptr, load_nine_patch_bitmap((dir + "/missing.png").c_str()));
    EXPECT_EQ(nullptr, load_nine_patch_bitmap(nullptr));
}

TEST(NinePatchFile, ImagesPastTheRecordLimitsAreRefusedBeforeDecoding)
{
    // A fully transparent image is a valid nine-patch of fixed spans; these
    // files are small whatever size their headers state.
    std::string dir = test_make_temp_dir("nine-patch-limits");
    struct Case {
        int width, height;
        bool loads;
    } cases[] = {{65536, 3, true}, {65537, 3, false}, {3, 65537, false}, {4097, 4097, false}};
    for (const Case &c : cases) {
        const std::string file = dir + "/patch.png";
        // Each case overwrites the same file.
        ASSERT_TRUE(test_write_blank_image(file, c.width, c.height));
        NINE_PATCH_BITMAP *p = load_nine_patch_bitmap(file.c_str());
        EXPECT_EQ(p != nullptr, c.loads) << c.width << " x " << c.height;
        if (p) {
            // The content width is the image width less the two border columns.
            EXPECT_EQ(get_nine_patch_bitmap_width(p), c.width - 2);
            destroy_nine_patch_bitmap(p);
        }
    }
}
