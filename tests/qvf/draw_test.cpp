// Projected bitmap drawing (each row: a drawing call and the pixels it must
// produce) and bilinear resampling, on memory bitmaps.
#include "qvf/draw.h"
#include "qvf/qvf.h"
#include "qvf/view.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Colours as 8-bit RGBA; CLEAR is what the window holds wherever nothing was drawn.
const TestRGBA CLEAR{0, 0, 0, 0};
const TestRGBA RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255};
const TestRGBA WHITE{255, 255, 255, 255}, YELLOW{255, 255, 0, 255}, CYAN{0, 255, 255, 255};

// Sets a one-to-one mapping, offset 0 and scale 1, so virtual coordinates are window pixels.
// Drawing goes into a 24 x 24 window from a 3 x 2 source of six distinct colours, so any pixel
// shows which source pixel landed on it.
class Drawing : public testing::Test {
protected:
    ALLEGRO_BITMAP *window = nullptr;
    ALLEGRO_BITMAP *source = nullptr; // 3 x 2: R G B / W Y C

    void SetUp() override
    {
        // Virtual size is 408 x 424; the depth case below uses 408 as its depth.
        qvf_virtual_display_width = 408;
        qvf_virtual_display_height = 424;
        qvf_display_offset_x = qvf_display_offset_y = 0;
        qvf_display_scale_x = qvf_display_scale_y = 1.0f;
        window = al_create_bitmap(24, 24);
        source = al_create_bitmap(3, 2);
        al_set_target_bitmap(source);
        const TestRGBA colours[2][3] = {{RED, GREEN, BLUE}, {WHITE, YELLOW, CYAN}};
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++)
                al_put_pixel(x, y, al_map_rgba(colours[y][x].r, colours[y][x].g, colours[y][x].b, colours[y][x].a));
        al_set_target_bitmap(window);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        // The default view covers the whole virtual screen. TearDown clears qvf_current_view
        // before destroying it, so the global is not left pointing at a freed view.
        qvf_default_view = qvf_create_view(0, 0, 408, 424, 0, 0, QVF_FORCE_ASPECT);
        qvf_select_view(nullptr);
    }

    void TearDown() override
    {
        qvf_current_view = nullptr;
        qvf_destroy_view(qvf_default_view);
        qvf_default_view = nullptr;
        al_set_target_bitmap(nullptr);
        al_destroy_bitmap(window);
        al_destroy_bitmap(source);
    }
};

struct Pixel {
    int x, y;
    TestRGBA colour;
};

// draw is given the 3 x 2 source; pixels lists window points and the colour each must hold
// afterwards.
struct DrawCase {
    const char *what;
    std::function<void(ALLEGRO_BITMAP *)> draw;
    std::vector<Pixel> pixels;
};

// Each case clears the window first, so pixels left by one case cannot satisfy the next. The
// expected lists include CLEAR pixels just outside the drawn area to pin down its edges.
TEST_F(Drawing, CallsProduceTheirPixels)
{
    const ALLEGRO_COLOR white = al_map_rgba_f(1, 1, 1, 1);
    // Worked numbers. "doubles" stretches 3 x 2 to 6 x 4, so each source pixel covers 2 x 2 and
    // CYAN ends at (5, 3). At depth 408 the 12 x 8 draw at (12, 8) is halved towards (0, 0):
    // position (6, 4), size 6 x 4, covering x 6 to 11 and y 4 to 7. GREEN then starts at x 8 and
    // (12, 4) stays clear. The scaled rotated case doubles around pivot (0, 0) placed at (10, 10),
    // covering x 10 to 15 and y 10 to 13. A red tint turns WHITE into RED and GREEN into opaque
    // black.
    const std::vector<DrawCase> cases = {
        {"draw_bitmap at (4, 5)",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_bitmap(b, white, 4, 5, 0, 0); },
         {{4, 5, RED}, {6, 5, BLUE}, {4, 6, WHITE}, {6, 6, CYAN}, {7, 5, CLEAR}, {3, 5, CLEAR}, {4, 7, CLEAR}}},
        {"draw_bitmap flipped",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_bitmap(b, white, 0, 0, 0, ALLEGRO_FLIP_HORIZONTAL); },
         {{0, 0, BLUE}, {2, 0, RED}, {0, 1, CYAN}}},
        {"draw_scaled_bitmap doubles",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_scaled_bitmap(b, white, 0, 0, 0, 6, 4, 0); },
         {{0, 0, RED}, {1, 1, RED}, {2, 0, GREEN}, {5, 3, CYAN}, {6, 0, CLEAR}, {0, 4, CLEAR}}},
        {"draw_scaled_bitmap at depth 408 halves towards the vanishing point (0, 0)",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_scaled_bitmap(b, white, 12, 8, 408, 12, 8, 0); },
         {{6, 4, RED}, {7, 5, RED}, {8, 4, GREEN}, {11, 7, CYAN}, {12, 4, CLEAR}, {5, 4, CLEAR}}},
        {"behind the viewer draws nothing",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_bitmap(b, white, 0, 0, -408, 0); },
         {{0, 0, CLEAR}, {1, 1, CLEAR}}},
        {"tint multiplies",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_bitmap(b, al_map_rgba_f(1, 0, 0, 1), 0, 0, 0, 0); },
         {{0, 1, RED}, {1, 0, TestRGBA{0, 0, 0, 255}}}},
        {"rotated at angle 0 with the pivot at the origin",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_rotated_bitmap(b, white, 0, 0, 2, 3, 0, 0, 0); },
         {{2, 3, RED}, {4, 4, CYAN}, {1, 3, CLEAR}}},
        {"scaled rotated doubles around the pivot",
         [&](ALLEGRO_BITMAP *b) { qvf_draw_scaled_rotated_bitmap(b, white, 0, 0, 10, 10, 0, 0, 2, 2, 0); },
         {{10, 10, RED}, {11, 11, RED}, {12, 10, GREEN}, {15, 13, CYAN}, {16, 10, CLEAR}}},
    };
    for (const DrawCase &c : cases) {
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        c.draw(source);
        for (const Pixel &p : c.pixels)
            EXPECT_EQ(test_pixel(window, p.x, p.y), p.colour) << c.what << " at (" << p.x << ", " << p.y << ")";
    }
}

// Both rows are black then white, so every row expects the same values: 255 * 0.25 = 63.75 gives
// 64, 127.5 gives 128 and 191.25 gives 191, each allowed to be one off.
TEST(Resize, BilinearTwoByTwoToFourByFour)
{
    ALLEGRO_BITMAP *src = al_create_bitmap(2, 2);
    al_set_target_bitmap(src);
    al_put_pixel(0, 0, al_map_rgba(0, 0, 0, 255));
    al_put_pixel(1, 0, al_map_rgba(255, 255, 255, 255));
    al_put_pixel(0, 1, al_map_rgba(0, 0, 0, 255));
    al_put_pixel(1, 1, al_map_rgba(255, 255, 255, 255));
    al_set_target_bitmap(nullptr);

    ALLEGRO_BITMAP *dst = qvf_resize_bitmap(src, 4, 4);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(al_get_bitmap_width(dst), 4);
    EXPECT_EQ(al_get_bitmap_height(dst), 4);
    // Column i samples at fx = i / 4: 0, 0.25, 0.5, 0.75 (never the last column).
    const int expected[4] = {0, 64, 128, 191};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_NEAR(test_pixel(dst, x, y).r, expected[x], 1) << x << "," << y;
    al_destroy_bitmap(dst);
    al_destroy_bitmap(src);
}

// The same size still returns a new bitmap, not the source pointer, so the caller destroys both.
TEST(Resize, SameSizeIsAClone)
{
    ALLEGRO_BITMAP *src = al_create_bitmap(3, 3);
    al_set_target_bitmap(src);
    al_clear_to_color(al_map_rgba(10, 20, 30, 255));
    al_set_target_bitmap(nullptr);
    ALLEGRO_BITMAP *dst = qvf_resize_bitmap(src, 3, 3);
    ASSERT_NE(dst, nullptr);
    EXPECT_NE(dst, src);
    EXPECT_EQ(test_pixel(dst, 2, 2), (TestRGBA{10, 20, 30, 255}));
    al_destroy_bitmap(dst);
    al_destroy_bitmap(src);
}

// With a 1 x 1 source every sample must land on that one pixel, so every output pixel has its
// colour.
TEST(Resize, OnePixelSourceStaysInside)
{
    ALLEGRO_BITMAP *src = al_create_bitmap(1, 1);
    al_set_target_bitmap(src);
    al_clear_to_color(al_map_rgba(200, 100, 50, 255));
    al_set_target_bitmap(nullptr);
    ALLEGRO_BITMAP *dst = qvf_resize_bitmap(src, 3, 2);
    ASSERT_NE(dst, nullptr);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(test_pixel(dst, x, y), (TestRGBA{200, 100, 50, 255}));
    al_destroy_bitmap(dst);
    al_destroy_bitmap(src);
}

// A zero width fails with null and the exact message printed to standard output.
TEST(Resize, ImpossibleSizeFails)
{
    ALLEGRO_BITMAP *src = al_create_bitmap(2, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(qvf_resize_bitmap(src, 0, 5), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "failed to create return bitmap\n");
    al_destroy_bitmap(src);
}

// Only the side over the limit shrinks: 5000 x 100 becomes 4096 x 100, not a proportional 4096 x
// 81, while w and h report the source size. A source within the limit comes back as a new copy,
// and a null w is accepted.
TEST(Squeeze, FitsTheLargestTexture)
{
    ALLEGRO_BITMAP *wide = al_create_bitmap(5000, 100);
    int w = 0, h = 0;
    testing::internal::CaptureStdout();
    ALLEGRO_BITMAP *fitted = qvf_squeeze_bitmap_to(wide, 4096, &w, &h);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "max size = 4096\n");
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(al_get_bitmap_width(fitted), 4096);
    EXPECT_EQ(al_get_bitmap_height(fitted), 100);
    EXPECT_EQ(w, 5000);
    EXPECT_EQ(h, 100);
    al_destroy_bitmap(fitted);

    ALLEGRO_BITMAP *small = al_create_bitmap(30, 20);
    testing::internal::CaptureStdout();
    ALLEGRO_BITMAP *copy = qvf_squeeze_bitmap_to(small, 4096, nullptr, &h);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "max size = 4096\nclone (30, 20) (30, 20)\n");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, small);
    EXPECT_EQ(al_get_bitmap_width(copy), 30);
    EXPECT_EQ(h, 20);
    al_destroy_bitmap(copy);
    al_destroy_bitmap(small);
    al_destroy_bitmap(wide);
}

// Each channel moves a quarter of the way from the first colour to the second. Green goes from 1
// to 0.75 and alpha from 0 to 0.25, while equal blue values stay 0.5.
TEST(Interpolate, BlendsEveryChannel)
{
    ALLEGRO_COLOR c = interpolate(al_map_rgba_f(0, 1, 0.5f, 0), al_map_rgba_f(1, 0, 0.5f, 1), 0.25f);
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_FLOAT_EQ(c.g, 0.75f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.25f);
}

} // namespace
