// The word-wrapped layout and the text box with its separate or made-up
// scroll bar.
#include "element_fixtures.h"
#include "qvgui/wrapped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int N = QVGUI_THEME_STATE_NORMAL;
const int H = QVGUI_THEME_STATE_HIGHLIGHT;

class TextBoxTest : public ::testing::Test {
protected:
    TestTheme looks{10}; // line height 10, every glyph (the space too) 6 wide
    QVGUI_ELEMENT dialog[3];

    void SetUp() override
    {
        looks.set_bitmap(2, test_white_nine_patch(3, 3));
        looks.set_bitmap(3, test_white_nine_patch(3, 3));
        std::memset(dialog, 0, sizeof dialog);
        dialog[0] = test_element(qvgui_textbox_proc, &looks.theme, 0, 0, 50, 40);
        dialog[0].dp = const_cast<char *>("aaa bbb ccc");
        dialog[0].root = dialog;
    }

    QVGUI_ELEMENT &box() { return dialog[0]; }
    QVGUI_ELEMENT &bar() { return dialog[1]; }

    // Gives the box a separate scroll bar and starts it.
    void with_separate_bar(int text_height, int offset)
    {
        box().flags |= QVGUI_D_SCROLLBAR;
        box().d1 = text_height;
        box().d2 = offset;
        bar() = test_element(qvgui_scroll_proc, nullptr, 0, 0, 0, 0);
        EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_START, &box(), 0));
    }

    // Starts the box, then turns its made-up scroll bar on.
    void with_made_up_bar(int width, int content, int offset)
    {
        EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_START, &box(), 0));
        box().aux1 = width;
        box().aux2 = content;
        box().aux3 = offset;
    }
};

} // namespace

TEST_F(TextBoxTest, WrappedLayoutHeight)
{
    struct Case {
        const char *text;
        int limit, height;
    } cases[] = {
        {"aaa bbb ccc", 46, 30}, // 18 + 24 + 4 reaches 46: each word wraps
        {"aaa bbb ccc", 47, 20}, // "aaa bbb" fits, "ccc" wraps
        {"a\nb", 100, 20},
        {"a\n", 100, 20},
        {"a\n\nb", 100, 30},
        {"", 100, 10},
        {"wwwwwwwwww", 20, 10},   // too long for any line: stays on the first
        {"a wwwwwwwwww", 20, 20}, // but moves on from a line that has words
        {"   ", 10, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.height, qvgui_wrapped_text_height(looks.font, c.limit, c.text)) << c.text << " in " << c.limit;
}

TEST_F(TextBoxTest, DrawsWrappedTextWithoutTheSpacesAtTheWrap)
{
    PixelCanvas canvas(60, 40);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_START, &box(), 0));
    EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&box(), QVGUI_MSG_DRAW, 0));
    TestRGBA ink = looks.colour(N, 0);
    // Text from x 4; limit 50 - 4: one word per line.
    for (int row : {5, 15, 25}) {
        EXPECT_EQ(ink, test_pixel(canvas.bitmap, 4, row)) << row;
        EXPECT_EQ(ink, test_pixel(canvas.bitmap, 21, row)) << row;
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 22, row)) << row;
    }
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 4, 35));
}

TEST_F(TextBoxTest, SeparateBarIsSetUpAtStartAndTakesTheWheel)
{
    box().flags |= QVGUI_D_DISABLED;
    with_separate_bar(100, 5);
    EXPECT_EQ(0, box().aux1);
    EXPECT_EQ(qvgui_scroll_proc, bar().proc);
    EXPECT_EQ(50, bar().x);
    EXPECT_EQ(0, bar().y);
    EXPECT_EQ(0, bar().w);
    EXPECT_EQ(40, bar().h);
    EXPECT_EQ(&looks.theme, bar().theme);
    EXPECT_EQ(QVGUI_D_SCROLLBAR | QVGUI_D_DISABLED | QVGUI_D_HIDDEN, bar().flags);
    EXPECT_EQ(60, bar().d1);
    EXPECT_EQ(5, bar().d2);

    EXPECT_EQ(QVGUI_D_REDRAWME, qvgui_textbox_proc(QVGUI_MSG_WHEEL, &box(), -10));
    EXPECT_EQ(15, bar().d2);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_HWHEEL, &box(), 3)) << "a vertical bar";
    // The box follows its bar before each message.
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_TIMER, &box(), 0));
    EXPECT_EQ(15, box().aux3);
    EXPECT_EQ(100, box().aux2);
    bar().flags |= QVGUI_D_DIRTY;
    qvgui_textbox_proc(QVGUI_MSG_TIMER, &box(), 0);
    EXPECT_TRUE(box().flags & QVGUI_D_DIRTY);
}

TEST_F(TextBoxTest, SeparateBarScrollsTheText)
{
    with_separate_bar(100, 10);
    PixelCanvas canvas(60, 40);
    qvgui_object_message(&box(), QVGUI_MSG_DRAW, 0);
    TestRGBA ink = looks.colour(N, 0);
    EXPECT_EQ(ink, test_pixel(canvas.bitmap, 4, 5)) << "bbb on top";
    EXPECT_EQ(ink, test_pixel(canvas.bitmap, 4, 15)) << "ccc below";
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 4, 25));
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 45, 5)) << "the separate bar is not drawn by the box";
}

TEST_F(TextBoxTest, OnlyAScrollProcAfterTheFlagIsABar)
{
    // The flag without a scroll element after it, and a scroll element
    // without the flag: no bar, the wheel does nothing.
    bar() = test_element(qvgui_check_proc, &looks.theme, 0, 0, 10, 10);
    box().flags = QVGUI_D_SCROLLBAR;
    qvgui_textbox_proc(QVGUI_MSG_START, &box(), 0);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_WHEEL, &box(), -5));
    EXPECT_EQ(qvgui_check_proc, bar().proc);

    bar() = test_element(qvgui_scroll_proc, &looks.theme, 0, 0, 10, 100);
    bar().d1 = 100;
    bar().d2 = 50;
    box().flags = 0;
    qvgui_textbox_proc(QVGUI_MSG_START, &box(), 0);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_WHEEL, &box(), -5));
    EXPECT_EQ(50, bar().d2);
    EXPECT_EQ(0, box().aux3);
}

TEST_F(TextBoxTest, MadeUpBarScrollsAndDrags)
{
    // 100 pixels of content in 40: range 60. The bar is 10 wide at x 40,
    // its handle 40 * 40 / 100 = 16 tall.
    with_made_up_bar(10, 100, 0);
    EXPECT_EQ(QVGUI_D_REDRAWME, qvgui_textbox_proc(QVGUI_MSG_WHEEL, &box(), -25));
    EXPECT_EQ(25, box().aux3);
    qvgui_textbox_proc(QVGUI_MSG_WHEEL, &box(), -100);
    EXPECT_EQ(60, box().aux3);
    EXPECT_EQ(100, box().aux2);

    box().mouse_x = 45;
    box().mouse_y = 30;
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_MOUSEDOWN, &box(), 1));
    EXPECT_TRUE(box().flags & QVGUI_D_TRACKMOUSE);
    box().mouse_y = 8 + 12; // p = 12 of a 24-pixel track: value 30
    EXPECT_EQ(QVGUI_D_REDRAWME, qvgui_textbox_proc(QVGUI_MSG_MOUSEMOVE, &box(), 0));
    EXPECT_EQ(30, box().aux3);
    qvgui_textbox_proc(QVGUI_MSG_MOUSEUP, &box(), 1);
    EXPECT_FALSE(box().flags & QVGUI_D_TRACKMOUSE);
    EXPECT_EQ(QVGUI_D_WANTFOCUS, qvgui_textbox_proc(QVGUI_MSG_WANTFOCUS, &box(), 0));

    // Drawn at the right edge; the text wraps before it (limit 36).
    box().aux3 = 0;
    box().dp = const_cast<char *>("aaaa bb");
    PixelCanvas canvas(60, 40);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&box(), QVGUI_MSG_DRAW, 0));
    EXPECT_EQ(looks.colour(H, 0), test_pixel(canvas.bitmap, 45, 5));
    EXPECT_EQ(looks.colour(H, 1), test_pixel(canvas.bitmap, 45, 30));
    EXPECT_EQ(looks.colour(N, 0), test_pixel(canvas.bitmap, 4, 15)) << "bb wrapped: 24 + 18 + 4 reaches 36";
}

TEST_F(TextBoxTest, MadeUpBarWithNothingToScroll)
{
    // Content no taller than the box: no bar is drawn and nothing moves.
    for (int content : {40, 30, 0}) {
        with_made_up_bar(10, content, 0);
        PixelCanvas canvas(60, 40);
        EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&box(), QVGUI_MSG_DRAW, 0));
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 45, 39)) << content;
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 45, 5)) << content;
        EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_WHEEL, &box(), -5));
        EXPECT_EQ(0, box().aux3);
        box().mouse_y = 30;
        qvgui_textbox_proc(QVGUI_MSG_MOUSEDOWN, &box(), 1);
        EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_MOUSEMOVE, &box(), 0));
        EXPECT_EQ(0, box().aux3);
    }
}

TEST_F(TextBoxTest, StartTurnsTheMadeUpBarOff)
{
    with_made_up_bar(10, 100, 0);
    qvgui_textbox_proc(QVGUI_MSG_START, &box(), 0);
    EXPECT_EQ(0, box().aux1);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_WHEEL, &box(), -5));
    EXPECT_EQ(QVGUI_D_O_K, qvgui_textbox_proc(QVGUI_MSG_WANTFOCUS, &box(), 0));
    EXPECT_EQ(0, box().aux3);
}
