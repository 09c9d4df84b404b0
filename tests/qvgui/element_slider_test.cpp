// The slider and scroll bar: handle size and place in both orientations,
// dragging, the wheel, focus answers, and sliders with nothing to move.
#include "element_fixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

const int N = QVGUI_THEME_STATE_NORMAL;
const int H = QVGUI_THEME_STATE_HIGHLIGHT;

// Each test gets a fresh theme whose bitmaps 2 and 3 are white nine-patches, so the theme's
// highlight colours show through and can be read back pixel by pixel. Bitmap 3 is the one the
// handle tests replace to give the handle a minimum length.
class SliderTest : public ::testing::Test {
protected:
    TestTheme looks;

    void SetUp() override
    {
        // Without these bitmaps the slider draws nothing at all, as MissingBitmapsDrawNothing
        // shows with a bare theme.
        looks.set_bitmap(2, test_white_nine_patch(3, 3));
        looks.set_bitmap(3, test_white_nine_patch(3, 3));
    }

    // d1 carries the range and d2 the value. The element sits at the origin, so canvas pixels are
    // element coordinates.
    QVGUI_ELEMENT slider(int w, int h, int range, int value)
    {
        QVGUI_ELEMENT e = test_element(qvgui_slider_proc, &looks.theme, 0, 0, w, h);
        e.d1 = range;
        e.d2 = value;
        return e;
    }

    // The slider is drawn in the highlight state here: colour 1 for the track, colour 0 for the
    // handle.
    TestRGBA track() const { return looks.colour(H, 1); }
    TestRGBA handle() const { return looks.colour(H, 0); }

    // Rows (vertical) or columns (horizontal) along the slider's middle that
    // show the handle colour, as [first, last]; {-1, -1} when none do.
    static std::pair<int, int> handle_span(ALLEGRO_BITMAP *b, bool vertical, int length, TestRGBA colour)
    {
        std::pair<int, int> span{-1, -1};
        // The scan covers the whole given length, which may be longer than the slider, so a handle
        // drawn past the element's end is seen. Separate runs of the colour would merge into one
        // span.
        for (int i = 0; i < length; i++) {
            TestRGBA p = vertical ? test_pixel(b, 2, i) : test_pixel(b, i, 2);
            if (p == colour) {
                if (span.first < 0)
                    span.first = i;
                span.second = i;
            }
        }
        return span;
    }
};

// Records the callback's calls.
std::vector<std::pair<void *, int>> changes;
// The value returned here appears in the slider's own answer: changed moves and wheels answer
// REDRAWME | REDRAW when this callback is set.
int record_change(void *dp3, int value)
{
    changes.push_back({dp3, value});
    return QVGUI_D_REDRAW;
}

} // namespace

TEST_F(SliderTest, VerticalHandleIsProportionalAndFollowsTheValue)
{
    struct Case {
        int value;
        int handle_min; // minimum height of the handle bitmap, 0 for none
        int first, last; // rows showing the handle (its length + 1)
    } cases[] = {
        {50, 0, 25, 75},  // 100 * 100 / 200 = 50 tall, (100 - 50) * 50 / 100 = 25 down
        {0, 0, 0, 50},
        {100, 0, 50, 99}, // the extra row falls outside the element
        {50, 60, 20, 80}, // the bitmap's minimum makes it 60 tall: (100 - 60) / 2 down
    };
    for (const Case &c : cases) {
        // A bitmap set here stays for the following cases, so the case with a minimum must stay
        // last.
        if (c.handle_min)
            looks.set_bitmap(3, test_white_nine_patch(4, c.handle_min + 2, 0, c.handle_min / 2));
        QVGUI_ELEMENT e = slider(5, 100, 100, c.value);
        // The canvas is 10 rows taller than the slider so that an overhanging handle row, as in
        // the value 100 case, can be checked.
        PixelCanvas canvas(5, 110);
        EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&e, QVGUI_MSG_DRAW, 0));
        std::pair<int, int> span = handle_span(canvas.bitmap, true, 110, handle());
        EXPECT_EQ(c.first, span.first) << "value " << c.value << " min " << c.handle_min;
        EXPECT_EQ(c.last, span.second) << "value " << c.value << " min " << c.handle_min;
        // Where the handle starts at the top, the bottom row is checked for the track instead.
        int track_row = c.first > 0 ? 0 : 99;
        EXPECT_EQ(track(), test_pixel(canvas.bitmap, 2, track_row)) << "the track lies under the whole slider";
    }
}

// Handle length is w * w / (w + range), with the width in place of the height.
TEST_F(SliderTest, HorizontalHandleUsesTheWidth)
{
    // 200 * 200 / 300 = 133 long; (200 - 133) * 50 / 100 = 33 from the left.
    QVGUI_ELEMENT e = slider(200, 5, 100, 50);
    PixelCanvas canvas(210, 5);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    std::pair<int, int> span = handle_span(canvas.bitmap, false, 210, handle());
    EXPECT_EQ(33, span.first);
    EXPECT_EQ(33 + 133 - 1, span.second);
    EXPECT_EQ(track(), test_pixel(canvas.bitmap, 10, 2));
}

TEST_F(SliderTest, DisabledSliderShowsOnlyItsTrack)
{
    QVGUI_ELEMENT e = slider(5, 100, 100, 50);
    e.flags = QVGUI_D_DISABLED;
    PixelCanvas canvas(5, 100);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    EXPECT_EQ(track(), test_pixel(canvas.bitmap, 2, 50));
    EXPECT_EQ(std::make_pair(-1, -1), handle_span(canvas.bitmap, true, 100, handle()));
}

// The value maps as (pointer - top - 25) * 100 / 50 and is clamped to [0, 100]. For example,
// pointer 40 with top 10 gives (40 - 35) * 2 = 10, and 500 gives 930, which clamps to 100,
// unchanged from the step before.
TEST_F(SliderTest, DraggingSetsTheValueAndCallsBackOncePerChange)
{
    // changes is shared by all tests, so earlier calls must be cleared.
    changes.clear();
    int tag = 0;
    QVGUI_ELEMENT e = slider(5, 100, 100, 0);
    e.y = 10;
    // The callback in dp2 is called with dp3 as its first argument.
    e.dp2 = reinterpret_cast<void *>(record_change);
    e.dp3 = &tag;

    // Moves before a left press do nothing; a right press does not drag.
    e.mouse_y = 60;
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_MOUSEDOWN, &e, 2));
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
    EXPECT_EQ(0, e.d2);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_MOUSEDOWN, &e, 1));
    EXPECT_TRUE(e.flags & QVGUI_D_TRACKMOUSE);

    // Handle 50 tall, track 50: value = (pointer - top - 25) * 100 / 50.
    struct Step {
        int mouse_y, value;
        bool changed;
    } steps[] = {
        {40, 10, true}, {40, 10, false}, {41, 12, true}, {85, 100, true}, {500, 100, false}, {-50, 0, true},
        {110, 100, true},
    };
    std::vector<std::pair<void *, int>> expected;
    for (const Step &s : steps) {
        e.mouse_y = s.mouse_y;
        int answer = qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0);
        EXPECT_EQ(s.value, e.d2) << "pointer at " << s.mouse_y;
        // REDRAW comes from record_change, REDRAWME from the slider itself. A move that leaves the
        // value unchanged answers O_K and makes no call.
        EXPECT_EQ(s.changed ? QVGUI_D_REDRAWME | QVGUI_D_REDRAW : QVGUI_D_O_K, answer) << "pointer at " << s.mouse_y;
        if (s.changed)
            expected.push_back({&tag, s.value});
    }
    EXPECT_EQ(expected, changes);

    // A right release keeps dragging, a left one ends it.
    qvgui_slider_proc(QVGUI_MSG_MOUSEUP, &e, 2);
    EXPECT_TRUE(e.flags & QVGUI_D_TRACKMOUSE);
    qvgui_slider_proc(QVGUI_MSG_MOUSEUP, &e, 1);
    EXPECT_FALSE(e.flags & QVGUI_D_TRACKMOUSE);
    e.mouse_y = 40;
    // Once the drag has ended, moves no longer change the value, even though 40 would map to 10.
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
    EXPECT_EQ(100, e.d2);
}

// With x at 20 and a 133-wide handle (half is 66), the value is (mouse_x - 20 - 66) * 100 / 67. At
// the track's end that is 67, giving 100; at 33 it gives 49.
TEST_F(SliderTest, HorizontalDragFollowsThePointerAcross)
{
    // 200 wide, range 100: handle 133, track 67.
    QVGUI_ELEMENT e = slider(200, 10, 100, 0);
    e.x = 20;
    qvgui_slider_proc(QVGUI_MSG_MOUSEDOWN, &e, 1);
    e.mouse_x = 20 + 66 + 67; // p = 67 - the end of the track
    // With no callback set the answer is only REDRAWME.
    EXPECT_EQ(QVGUI_D_REDRAWME, qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
    EXPECT_EQ(100, e.d2);
    e.mouse_x = 20 + 66 + 33;
    qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0);
    EXPECT_EQ(33 * 100 / 67, e.d2);
}

// The value becomes value - delta, clamped to [0, range]. For example, 98 with delta -5 gives 103,
// which clamps to 100; 0 with delta 1 gives -1, which clamps back to 0 and so counts as no change.
// A vertical slider answers only WHEEL, a horizontal one only HWHEEL.
TEST_F(SliderTest, WheelMovesByItsDeltaWithinTheRange)
{
    struct Case {
        int w, h; // vertical when h >= w
        int msg, value, delta, expected;
    } cases[] = {
        {5, 100, QVGUI_MSG_WHEEL, 10, 3, 7},
        {5, 100, QVGUI_MSG_WHEEL, 2, 5, 0},
        {5, 100, QVGUI_MSG_WHEEL, 98, -5, 100},
        {5, 100, QVGUI_MSG_WHEEL, 0, 1, 0},
        {5, 100, QVGUI_MSG_HWHEEL, 10, 3, 10}, // the other axis' wheel
        {100, 5, QVGUI_MSG_HWHEEL, 10, 3, 7},
        {100, 5, QVGUI_MSG_HWHEEL, 99, -4, 100},
        {100, 5, QVGUI_MSG_WHEEL, 10, 3, 10},
        {20, 20, QVGUI_MSG_WHEEL, 10, -1, 11}, // square: vertical
    };
    for (const Case &c : cases) {
        changes.clear();
        QVGUI_ELEMENT e = slider(c.w, c.h, 100, c.value);
        e.dp2 = reinterpret_cast<void *>(record_change);
        int answer = qvgui_slider_proc(c.msg, &e, c.delta);
        EXPECT_EQ(c.expected, e.d2) << c.w << "x" << c.h << " from " << c.value << " by " << c.delta;
        bool changed = c.expected != c.value;
        EXPECT_EQ(changed ? QVGUI_D_REDRAWME | QVGUI_D_REDRAW : QVGUI_D_O_K, answer);
        // The callback runs exactly once for each wheel message that changes the value.
        EXPECT_EQ(changed ? 1u : 0u, changes.size());
    }
}

// KEY asks for focus only while the slider does not have it. LOSTFOCUS refuses to let it go while
// TRACKMOUSE is set.
TEST_F(SliderTest, FocusAnswers)
{
    QVGUI_ELEMENT e = slider(5, 100, 100, 0);
    EXPECT_EQ(QVGUI_D_WANTFOCUS, qvgui_slider_proc(QVGUI_MSG_KEY, &e, 0));
    EXPECT_EQ(QVGUI_D_WANTFOCUS, qvgui_slider_proc(QVGUI_MSG_WANTFOCUS, &e, 0));
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_LOSTFOCUS, &e, 0));
    e.flags = QVGUI_D_GOTFOCUS;
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_KEY, &e, 0));
    e.flags |= QVGUI_D_TRACKMOUSE;
    EXPECT_EQ(QVGUI_D_WANTFOCUS, qvgui_slider_proc(QVGUI_MSG_LOSTFOCUS, &e, 0)) << "kept while dragging";
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_CHAR, &e, 'a'));
}

TEST_F(SliderTest, ScrollProcIsTheSlider)
{
    QVGUI_ELEMENT e = slider(5, 100, 100, 50);
    e.proc = qvgui_scroll_proc;
    // 50 - 5 = 45. There is no callback, so the answer is REDRAWME alone.
    EXPECT_EQ(QVGUI_D_REDRAWME, qvgui_scroll_proc(QVGUI_MSG_WHEEL, &e, 5));
    EXPECT_EQ(45, e.d2);
    PixelCanvas canvas(5, 100);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    // The handle is 50 tall, at (100 - 50) * 45 / 100 = 22, so it covers rows 22 to 72.
    EXPECT_EQ(std::make_pair(22, 72), handle_span(canvas.bitmap, true, 100, handle()));
}

TEST_F(SliderTest, NothingToMoveWithoutARange)
{
    // A range below 1 gives a handle over the whole slider at the start,
    // and every move the value 0, without dividing by the range.
    for (int range : {0, -1, -100}) {
        QVGUI_ELEMENT e = slider(5, 100, range, 0);
        PixelCanvas canvas(5, 110);
        qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
        // The handle covers exactly the slider's 100 rows, not the 110-row canvas.
        EXPECT_EQ(std::make_pair(0, 99), handle_span(canvas.bitmap, true, 110, handle())) << range;

        QVGUI_ELEMENT h = slider(100, 5, range, 0);
        PixelCanvas across(110, 5);
        qvgui_object_message(&h, QVGUI_MSG_DRAW, 0);
        EXPECT_EQ(std::make_pair(0, 99), handle_span(across.bitmap, false, 110, handle())) << range;

        qvgui_slider_proc(QVGUI_MSG_MOUSEDOWN, &e, 1);
        for (int y : {0, 50, 200}) {
            e.mouse_y = y;
            EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
            EXPECT_EQ(0, e.d2);
        }
        for (int delta : {-3, 3}) {
            EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_WHEEL, &e, delta));
            EXPECT_EQ(0, e.d2);
        }
    }
}

// The handle's minimum of 40 exceeds the slider's 20, so the track length is not positive. A drag
// keeps the value at 30, yet the handle is still drawn.
TEST_F(SliderTest, HandleFillingTheSliderCannotBeDragged)
{
    // The handle bitmap is taller than the slider: no track is left.
    looks.set_bitmap(3, test_white_nine_patch(4, 40, 0, 15));
    QVGUI_ELEMENT e = slider(5, 20, 100, 30);
    qvgui_slider_proc(QVGUI_MSG_MOUSEDOWN, &e, 1);
    e.mouse_y = 15;
    EXPECT_EQ(QVGUI_D_O_K, qvgui_slider_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
    EXPECT_EQ(30, e.d2);
    PixelCanvas canvas(5, 20);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    EXPECT_EQ(handle(), test_pixel(canvas.bitmap, 2, 10));
}

// A theme without bitmaps leaves the canvas clear even with a valid range.
TEST_F(SliderTest, MissingBitmapsDrawNothing)
{
    TestTheme bare;
    QVGUI_ELEMENT e = test_element(qvgui_slider_proc, &bare.theme, 0, 0, 5, 100);
    e.d1 = 100;
    PixelCanvas canvas(5, 100);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 2, 10));
}
