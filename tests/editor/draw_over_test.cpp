// Laying a picture over another with straight alpha (app_draw_over), as a
// floating selection is put down: on memory bitmaps and on the display's
// own bitmaps, into a sub-bitmap (a face of a loaded avatar), clipped to it.
#include "editor/raster/paint.h"
#include "support/test_support.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <string>

namespace {

const TestRGBA blue = {0, 0, 255, 255};

void put(ALLEGRO_BITMAP *bitmap, int x, int y, TestRGBA c)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(bitmap);
    al_put_pixel(x, y, al_map_rgba(c.r, c.g, c.b, c.a));
    al_restore_state(&state);
}

std::string bytes(TestRGBA c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

TEST(DrawOver, IntoASubBitmapClippedToIt)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_DISPLAY_PARAMETERS | ALLEGRO_STATE_DISPLAY | ALLEGRO_STATE_TARGET_BITMAP |
                               ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_display_flags(0);
    ALLEGRO_DISPLAY *display = al_create_display(64, 64);
    ASSERT_NE(display, nullptr) << "the tests run under an X server";
    for (const int flags : {ALLEGRO_MEMORY_BITMAP, ALLEGRO_VIDEO_BITMAP}) {
        SCOPED_TRACE(flags == ALLEGRO_MEMORY_BITMAP ? "memory bitmaps" : "video bitmaps");
        al_set_new_bitmap_flags(flags | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        // An 8 x 5 picture, all opaque blue, whose "face" is the 4 x 3 part
        // at (2, 1).
        ALLEGRO_BITMAP *image = al_create_bitmap(8, 5);
        ALLEGRO_BITMAP *source = al_create_bitmap(3, 2);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(source, nullptr);
        if (flags == ALLEGRO_VIDEO_BITMAP) {
            EXPECT_FALSE(al_get_bitmap_flags(image) & ALLEGRO_MEMORY_BITMAP);
        }
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 8; x++)
                put(image, x, y, blue);
        ALLEGRO_BITMAP *face = al_create_sub_bitmap(image, 2, 1, 4, 3);
        ASSERT_NE(face, nullptr);
        // Half-transparent red, transparent with colour bytes, opaque; the
        // second row opaque grey.
        const TestRGBA row0[] = {{255, 0, 0, 128}, {40, 50, 60, 0}, {10, 20, 30, 255}};
        for (int x = 0; x < 3; x++) {
            put(source, x, 0, row0[x]);
            put(source, x, 1, {90, 90, 90, 255});
        }

        // At (2, 2) of the face: the third column and the second row fall
        // outside it (not outside the image).
        app_draw_over(face, source, 2, 2);
        // At (-2, -1): only the source's last pixel lands, at (0, 0).
        app_draw_over(face, source, -2, -1);

        struct {
            int x, y; // in the image
            TestRGBA want;
            const char *what;
        } changed[] = {
            {4, 3, {128, 0, 127, 255}, "half red over opaque blue: half of each"},
            {2, 1, {90, 90, 90, 255}, "the opaque grey of the last pixel of the second row"},
        };
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 8; x++) {
                TestRGBA want = blue;
                const char *what = "unchanged";
                for (const auto &c : changed)
                    if (c.x == x && c.y == y) {
                        want = c.want;
                        what = c.what;
                    }
                const TestRGBA got = test_pixel(image, x, y);
                EXPECT_TRUE(got == want) << "(" << x << ", " << y << ") " << what << ": " << bytes(got)
                                         << " instead of " << bytes(want);
            }
        al_destroy_bitmap(face);
        al_destroy_bitmap(image);
        al_destroy_bitmap(source);
    }
    al_destroy_display(display);
    al_restore_state(&state);
}

}  // namespace
