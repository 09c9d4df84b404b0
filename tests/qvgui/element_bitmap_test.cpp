// Bitmap elements and the keyboard element.
#include "element_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

// The 2x2 picture from pixel_art is copied pixel for pixel to the element's corner at (3, 4), even
// though the element is 10x10. The clear pixels at (2, 4) and (5, 5) show that it is neither
// shifted left nor stretched.
TEST(BitmapElement, DrawsUnscaledAtItsCorner)
{
    ALLEGRO_BITMAP *picture = pixel_art({"rg", "bw"});
    QVGUI_ELEMENT e = test_element(qvgui_bitmap_proc, nullptr, 3, 4, 10, 10);
    // dp carries the bitmap the procedure draws. The test still destroys the picture itself at the
    // end.
    e.dp = picture;
    PixelCanvas canvas(16, 16);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&e, QVGUI_MSG_DRAW, 0));
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 2, 4));
    EXPECT_EQ((TestRGBA{255, 0, 0, 255}), test_pixel(canvas.bitmap, 3, 4));
    EXPECT_EQ((TestRGBA{0, 255, 0, 255}), test_pixel(canvas.bitmap, 4, 4));
    EXPECT_EQ((TestRGBA{0, 0, 255, 255}), test_pixel(canvas.bitmap, 3, 5));
    EXPECT_EQ((TestRGBA{255, 255, 255, 255}), test_pixel(canvas.bitmap, 4, 5));
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 5, 5));
    al_destroy_bitmap(picture);
}

// Stretched from 2x2 to 8x4 at (2, 2), each source pixel becomes a 4x2 block. Red covers x 2 to 5
// and y 2 to 3, green x 6 to 9, blue y 4 to 5 and white the lower right. The pixels at (10, 5) and
// (9, 6), just past the right and bottom edges, stay clear.
TEST(BitmapElement, ScaledBitmapFillsTheElement)
{
    ALLEGRO_BITMAP *picture = pixel_art({"rg", "bw"});
    QVGUI_ELEMENT e = test_element(qvgui_scaled_bitmap_proc, nullptr, 2, 2, 8, 4);
    e.dp = picture;
    PixelCanvas canvas(12, 8);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&e, QVGUI_MSG_DRAW, 0));
    EXPECT_EQ((TestRGBA{255, 0, 0, 255}), test_pixel(canvas.bitmap, 2, 2));
    EXPECT_EQ((TestRGBA{255, 0, 0, 255}), test_pixel(canvas.bitmap, 5, 3));
    EXPECT_EQ((TestRGBA{0, 255, 0, 255}), test_pixel(canvas.bitmap, 9, 2));
    EXPECT_EQ((TestRGBA{0, 0, 255, 255}), test_pixel(canvas.bitmap, 2, 5));
    EXPECT_EQ((TestRGBA{255, 255, 255, 255}), test_pixel(canvas.bitmap, 9, 5));
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 10, 5));
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 9, 6));
    al_destroy_bitmap(picture);
}

// Both procedures answer D_O_K and paint nothing, first for a draw with no dp, then for every
// other message once dp is set.
TEST(BitmapElement, WithoutABitmapOrOtherMessagesNothingIsDrawn)
{
    ALLEGRO_BITMAP *picture = pixel_art({"rg", "bw"});
    for (QVGUI_ELEMENT_PROC proc : {qvgui_bitmap_proc, qvgui_scaled_bitmap_proc}) {
        QVGUI_ELEMENT e = test_element(proc, nullptr, 0, 0, 4, 4);
        PixelCanvas canvas(4, 4);
        // The procedure is called directly here, not through qvgui_object_message.
        EXPECT_EQ(QVGUI_D_O_K, proc(QVGUI_MSG_DRAW, &e, 0));
        e.dp = picture;
        for (int msg : {QVGUI_MSG_START, QVGUI_MSG_KEY, QVGUI_MSG_MOUSEDOWN, QVGUI_MSG_WANTFOCUS, QVGUI_MSG_TIMER})
            EXPECT_EQ(QVGUI_D_O_K, proc(msg, &e, 1));
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 0, 0));
    }
    al_destroy_bitmap(picture);
}

namespace {

// Records each element the callback receives, in order. It is shared by every keyboard test, so
// each one clears it first.
std::vector<QVGUI_ELEMENT *> pressed;
// Returns D_REDRAW, which the cases below expect to find merged into the keyboard procedure's own
// answer.
int keyboard_callback(QVGUI_ELEMENT *d)
{
    pressed.push_back(d);
    return QVGUI_D_REDRAW;
}

} // namespace

// The start message shrinks the element to 0x0, so qvgui_find_mouse_object finds nothing at its
// old corner (10, 10) and returns -1.
TEST(KeyboardElement, StartMakesItInvisible)
{
    QVGUI_ELEMENT e = test_element(qvgui_keyboard_proc, nullptr, 10, 10, 30, 20);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_keyboard_proc(QVGUI_MSG_START, &e, 0));
    EXPECT_EQ(0, e.w);
    EXPECT_EQ(0, e.h);
    // The zeroed second element ends the dialog array.
    QVGUI_ELEMENT dialog[2] = {e, {}};
    EXPECT_EQ(-1, qvgui_find_mouse_object(dialog, 10, 10));
}

// A key message runs the callback. D_EXIT adds D_CLOSE, with or without a callback. A character
// matching d1 or d2 adds D_USED_CHAR even when there is no callback. A non-matching character
// ('w') and a KEYDOWN key code both answer D_O_K and call nothing.
TEST(KeyboardElement, RunsItsCallbackOnItsKeysAndCharacters)
{
    struct Case {
        int msg, c;
        uint64_t flags;
        bool callback;
        bool called;
        int answer;
    } cases[] = {
        {QVGUI_MSG_KEY, 0, 0, true, true, QVGUI_D_REDRAW},
        {QVGUI_MSG_KEY, 0, QVGUI_D_EXIT, true, true, QVGUI_D_REDRAW | QVGUI_D_CLOSE},
        {QVGUI_MSG_KEY, 0, QVGUI_D_EXIT, false, false, QVGUI_D_CLOSE},
        {QVGUI_MSG_KEY, 0, 0, false, false, QVGUI_D_O_K},
        {QVGUI_MSG_CHAR, 'q', 0, true, true, QVGUI_D_REDRAW | QVGUI_D_USED_CHAR},
        {QVGUI_MSG_CHAR, 'Q', 0, true, true, QVGUI_D_REDRAW | QVGUI_D_USED_CHAR}, // the second character
        {QVGUI_MSG_CHAR, 'q', QVGUI_D_EXIT, true, true, QVGUI_D_REDRAW | QVGUI_D_USED_CHAR | QVGUI_D_CLOSE},
        {QVGUI_MSG_CHAR, 'q', 0, false, false, QVGUI_D_USED_CHAR},
        {QVGUI_MSG_CHAR, 'w', 0, true, false, QVGUI_D_O_K},
        {QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_Q, 0, true, false, QVGUI_D_O_K},
    };
    for (const Case &c : cases) {
        pressed.clear();
        QVGUI_ELEMENT e = test_element(qvgui_keyboard_proc, nullptr, 0, 0, 0, 0);
        e.d1 = 'q';
        e.d2 = 'Q';
        e.flags = c.flags;
        if (c.callback)
            e.dp = reinterpret_cast<void *>(keyboard_callback);
        EXPECT_EQ(c.answer, qvgui_keyboard_proc(c.msg, &e, c.c)) << "message " << c.msg << " " << c.c;
        // The callback must run exactly once, with this element's own address, or not at all.
        EXPECT_EQ(c.called ? std::vector<QVGUI_ELEMENT *>{&e} : std::vector<QVGUI_ELEMENT *>{}, pressed);
    }
}

TEST(KeyboardElement, KeysWithoutACharacterNeverMatchAnUnsetOne)
{
    pressed.clear();
    QVGUI_ELEMENT e = test_element(qvgui_keyboard_proc, nullptr, 0, 0, 0, 0);
    e.d1 = 'x'; // d2 unset
    e.dp = reinterpret_cast<void *>(keyboard_callback);
    // Neither 0 nor -1 may count as a match for the d2 that was never set, so both answer D_O_K
    // without calling back.
    for (int c : {0, -1})
        EXPECT_EQ(QVGUI_D_O_K, qvgui_keyboard_proc(QVGUI_MSG_CHAR, &e, c));
    EXPECT_TRUE(pressed.empty());
}
