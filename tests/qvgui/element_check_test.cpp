// Check boxes and radio buttons: their looks in every state, and the radio
// group message. (Toggling by activation and release is the common
// button's and is tested with it.)
#include "element_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Short aliases for the theme state indexes, so the case tables stay readable.
const int N = QVGUI_THEME_STATE_NORMAL;
const int F = QVGUI_THEME_STATE_FOCUS;
const int S = QVGUI_THEME_STATE_SELECTED;
const int D = QVGUI_THEME_STATE_DISABLED;
const int H = QVGUI_THEME_STATE_HIGHLIGHT;

class ToggleTest : public ::testing::Test {
protected:
    // Every test starts from a 3x3 white nine-patch in bitmap slot 0, set in SetUp.
    TestTheme looks{10};
    void SetUp() override { looks.set_bitmap(0, test_white_nine_patch(3, 3)); }
};

} // namespace

// The pointer with D_SELECTED gives the highlight box, the pointer alone the focus box, and
// D_SELECTED alone the selected box. The box always uses colour slot 1. The label takes the focus
// state only under the pointer, and disabled slot 2 only then. D_GOTFOCUS alone looks like rest.
TEST_F(ToggleTest, CheckBoxColoursFollowTheState)
{
    const uint64_t mouse = QVGUI_D_GOTMOUSE, selected = QVGUI_D_SELECTED, disabled = QVGUI_D_DISABLED;
    struct Case {
        uint64_t flags;
        int box_state, box_slot, label_state, label_slot;
    } cases[] = {
        {mouse | selected, H, 1, F, 0},
        {mouse | selected | disabled, H, 1, F, 2},
        {mouse, F, 1, F, 0},
        {mouse | disabled, F, 1, F, 2},
        {selected, S, 1, N, 0},
        {selected | disabled, S, 1, N, 0},
        {disabled, D, 1, N, 0},
        {0, N, 1, N, 0},
        {QVGUI_D_GOTFOCUS, N, 1, N, 0},
    };
    for (const Case &c : cases) {
        QVGUI_ELEMENT e = test_element(qvgui_check_proc, &looks.theme, 0, 0, 100, 12);
        e.dp = const_cast<char *>("On");
        e.flags = c.flags;
        PixelCanvas canvas(100, 12);
        EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&e, QVGUI_MSG_DRAW, 0));
        // A 12 x 12 box, then the label from x 12 + 8.
        EXPECT_EQ(looks.colour(c.box_state, c.box_slot), test_pixel(canvas.bitmap, 6, 6)) << "flags " << c.flags;
        EXPECT_EQ(looks.colour(c.box_state, c.box_slot), test_pixel(canvas.bitmap, 11, 11)) << "flags " << c.flags;
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 15, 5)) << "gap before the label";
        EXPECT_EQ(looks.colour(c.label_state, c.label_slot), test_pixel(canvas.bitmap, 21, 5)) << "flags " << c.flags;
    }
}

TEST_F(ToggleTest, CheckBoxUsesTheFocusAndPressedBitmaps)
{
    // The three frames differ in their minimum height (0, 14, 16), which
    // sets the side of the box in an element 12 high and 20 wide.
    looks.set_bitmap(0, test_white_nine_patch(16, 16, 7, 7), {F});
    // The selected state's frame is the one a D_PRESSED box uses. As the cases show, pressing wins
    // over focus.
    looks.set_bitmap(0, test_white_nine_patch(18, 18, 8, 8), {S});
    struct Case {
        uint64_t flags;
        int side;
    } cases[] = {
        {0, 12},
        {QVGUI_D_GOTMOUSE, 12}, // the pointer alone keeps the normal frame
        {QVGUI_D_GOTFOCUS, 14},
        {QVGUI_D_PRESSED, 16},
        {QVGUI_D_PRESSED | QVGUI_D_GOTFOCUS, 16},
    };
    for (const Case &c : cases) {
        QVGUI_ELEMENT e = test_element(qvgui_check_proc, &looks.theme, 0, 0, 20, 12);
        e.flags = c.flags;
        PixelCanvas canvas(40, 40);
        qvgui_check_proc(QVGUI_MSG_DRAW, &e, 0);
        // The painted pixel at (side - 1, side - 1) and the clear ones at (side, side) and (0,
        // side) pin the box to exactly side x side from the top left.
        EXPECT_FALSE(test_clear == test_pixel(canvas.bitmap, c.side - 1, c.side - 1)) << "flags " << c.flags;
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, c.side, c.side)) << "flags " << c.flags;
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 0, c.side)) << "flags " << c.flags;
    }
}

TEST_F(ToggleTest, RadioButtonLooks)
{
    // Line height 10, no descent: in an element 20 high the box starts at
    // (20 - 10) / 2 = 5; the label after one line height and a space (6).
    struct Case {
        uint64_t flags;
        bool inner;
        int label_slot;
    } cases[] = {
        {0, false, 0},
        {QVGUI_D_SELECTED, true, 0},
        {QVGUI_D_DISABLED, false, 2},
        {QVGUI_D_SELECTED | QVGUI_D_DISABLED, true, 2},
    };
    // The box covers x 0 to 9, y 5 to 14. D_SELECTED fills the mark with slot 0 from (2, 7) to (7,
    // 12), and slot 1 is everywhere else. The label runs from x 16 through 33, three 6-pixel
    // letters, and turns to slot 2 when disabled.
    for (const Case &c : cases) {
        QVGUI_ELEMENT e = test_element(qvgui_radio_proc, &looks.theme, 0, 0, 100, 20);
        e.dp = const_cast<char *>("Yes");
        e.flags = c.flags;
        PixelCanvas canvas(100, 20);
        EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&e, QVGUI_MSG_DRAW, 0));
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 5, 4));
        EXPECT_EQ(looks.colour(N, 1), test_pixel(canvas.bitmap, 0, 5));
        EXPECT_EQ(looks.colour(N, 1), test_pixel(canvas.bitmap, 9, 14));
        EXPECT_EQ(c.inner ? looks.colour(N, 0) : looks.colour(N, 1), test_pixel(canvas.bitmap, 2, 7));
        EXPECT_EQ(c.inner ? looks.colour(N, 0) : looks.colour(N, 1), test_pixel(canvas.bitmap, 7, 12));
        EXPECT_EQ(looks.colour(N, 1), test_pixel(canvas.bitmap, 8, 13)) << "the mark is inset by 2";
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 12, 10));
        EXPECT_EQ(looks.colour(N, c.label_slot), test_pixel(canvas.bitmap, 16, 5));
        EXPECT_EQ(looks.colour(N, c.label_slot), test_pixel(canvas.bitmap, 33, 14));
        EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 34, 10)) << "three letters, 6 wide";
    }
}

// The radio message deselects and dirties only a selected element whose group in d1 equals the
// message's group. Other groups and unselected members are left untouched, D_EXIT changes nothing,
// and every case answers D_O_K.
TEST_F(ToggleTest, RadioMessageReleasesOnlyItsOwnGroup)
{
    struct Case {
        int group, message_group;
        uint64_t flags;
        bool selected_after, dirty_after;
    } cases[] = {
        {1, 1, QVGUI_D_SELECTED, false, true},
        {1, 2, QVGUI_D_SELECTED, true, false},
        {1, 1, 0, false, false},
        {2, 2, QVGUI_D_SELECTED | QVGUI_D_EXIT, false, true},
    };
    for (const Case &c : cases) {
        QVGUI_ELEMENT e = test_element(qvgui_radio_proc, &looks.theme, 0, 0, 50, 20);
        e.d1 = c.group;
        e.flags = c.flags;
        EXPECT_EQ(QVGUI_D_O_K, qvgui_radio_proc(QVGUI_MSG_RADIO, &e, c.message_group));
        EXPECT_EQ(c.selected_after, (e.flags & QVGUI_D_SELECTED) != 0) << c.group << " told " << c.message_group;
        EXPECT_EQ(c.dirty_after, (e.flags & QVGUI_D_DIRTY) != 0) << c.group << " told " << c.message_group;
    }
}

TEST_F(ToggleTest, ActivatingASelectedRadioButtonChangesNothing)
{
    // Two radio buttons in group 1 share one root, so a group message from one could reach the
    // other. The third element, zeroed, ends the array.
    QVGUI_ELEMENT dialog[3];
    dialog[0] = test_element(qvgui_radio_proc, &looks.theme, 0, 0, 50, 20);
    dialog[1] = test_element(qvgui_radio_proc, &looks.theme, 0, 20, 50, 20);
    std::memset(&dialog[2], 0, sizeof dialog[2]);
    for (int i = 0; i < 2; i++) {
        dialog[i].d1 = 1;
        dialog[i].root = dialog;
    }
    dialog[0].flags = QVGUI_D_SELECTED;
    // A key or a click on the selected member answers D_O_K, leaves it selected and leaves its
    // sibling's flags at 0.
    for (int msg : {QVGUI_MSG_KEY, QVGUI_MSG_CLICK}) {
        EXPECT_EQ(QVGUI_D_O_K, qvgui_radio_proc(msg, &dialog[0], 0));
        EXPECT_EQ(QVGUI_D_SELECTED, dialog[0].flags);
        EXPECT_EQ(0u, dialog[1].flags);
    }
}
