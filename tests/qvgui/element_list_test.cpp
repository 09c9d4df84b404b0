// The list: item count from its getter, keys, pointer selection, activation,
// its own scroll bar with the wheel and dragging, and what it draws.
#include "element_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Short names for the theme states used in the drawing checks.
const int N = QVGUI_THEME_STATE_NORMAL;
const int S = QVGUI_THEME_STATE_SELECTED;
const int H = QVGUI_THEME_STATE_HIGHLIGHT;

// asked lets the drawing tests check which rows the list fetched text for; the count query with a
// negative index is not recorded.
struct Items {
    std::vector<std::string> texts;
    std::vector<int> asked; // indexes whose text was asked for
};

// Getter in the shape qvgui_list_proc calls: a negative index asks for the item count through
// count and gets null back; otherwise it returns that item's text, or null past the end.
const char *get_item(int index, int *count, void *dp3)
{
    Items *items = static_cast<Items *>(dp3);
    if (index < 0) {
        *count = static_cast<int>(items->texts.size());
        return nullptr;
    }
    items->asked.push_back(index);
    return index < static_cast<int>(items->texts.size()) ? items->texts[index].c_str() : nullptr;
}

class ListTest : public ::testing::Test {
protected:
    // Line height 10 makes each list row 10 pixels high, so 5 rows fit in the 50-pixel list.
    TestTheme looks{10}; // line height 10
    Items items;

    void SetUp() override
    {
        // White nine-patches tint to exactly the colour they are drawn in, so fills from slots 2
        // and 3 can be compared with theme colours directly.
        looks.set_bitmap(2, test_white_nine_patch(3, 3));
        looks.set_bitmap(3, test_white_nine_patch(3, 3));
        for (int i = 0; i < 10; i++)
            items.texts.push_back("item " + std::to_string(i));
    }

    // A list 100 x 50 at (0, 0) after its start message.
    QVGUI_ELEMENT list(int selected = 0, int first = 0)
    {
        // The getter travels in dp as a data pointer and the Items in dp3, which get_item receives
        // as its last argument.
        QVGUI_ELEMENT e = test_element(qvgui_list_proc, &looks.theme, 0, 0, 100, 50);
        e.dp = reinterpret_cast<void *>(get_item);
        e.dp3 = &items;
        // Selection and first item are written after the start message so each case begins from
        // exactly the given values, whatever start sets them to.
        EXPECT_EQ(QVGUI_D_O_K, qvgui_list_proc(QVGUI_MSG_START, &e, 0));
        e.d1 = selected;
        e.d2 = first;
        return e;
    }
};

} // namespace

// After start, aux1 holds the scroll bar width 16 and aux2 and aux3 hold -1; other tests show aux2
// receiving the activated index and aux3 naming the item drawn in the alternative colour.
TEST_F(ListTest, StartResetsBarWidthAndMarkers)
{
    QVGUI_ELEMENT e = list();
    EXPECT_EQ(16, e.aux1);
    EXPECT_EQ(-1, e.aux2);
    EXPECT_EQ(-1, e.aux3);
    for (int msg : {QVGUI_MSG_KEY, QVGUI_MSG_WANTFOCUS, QVGUI_MSG_LOSTFOCUS})
        EXPECT_EQ(QVGUI_D_WANTFOCUS, qvgui_list_proc(msg, &e, 0));
}

// Arrows move one item and scroll just enough to keep it visible (4/0 down gives 5/1); page keys
// move selection and first item by 5, clamped (9/5 PgUp gives 4/0, 2/0 gives 0/0); End leaves the
// first item at 10 - 5 = 5 so the last item is the bottom row.
TEST_F(ListTest, KeysMoveTheSelectionAndKeepItInView)
{
    // 10 items of line height 10 in 50 pixels: a page is 5 items.
    struct Case {
        int selected, first, key, selected_after, first_after;
    } cases[] = {
        {4, 0, ALLEGRO_KEY_DOWN, 5, 1},
        {4, 0, ALLEGRO_KEY_END, 9, 5}, // 10 - 5 - 1, then one step down
        {5, 1, ALLEGRO_KEY_END, 9, 5},
        {9, 5, ALLEGRO_KEY_DOWN, 9, 5},
        {5, 1, ALLEGRO_KEY_UP, 4, 1},
        {1, 1, ALLEGRO_KEY_UP, 0, 0},
        {0, 0, ALLEGRO_KEY_UP, 0, 0},
        {9, 5, ALLEGRO_KEY_HOME, 0, 0},
        {0, 0, ALLEGRO_KEY_PGDN, 5, 5},
        {9, 5, ALLEGRO_KEY_PGUP, 4, 0},
        {2, 0, ALLEGRO_KEY_PGUP, 0, 0},
    };
    // Key repeats must behave exactly like key presses.
    for (int msg : {QVGUI_MSG_KEYDOWN, QVGUI_MSG_KEYREPEAT}) {
        for (const Case &c : cases) {
            QVGUI_ELEMENT e = list(c.selected, c.first);
            EXPECT_EQ(QVGUI_D_USED_CHAR | QVGUI_D_REDRAWME, qvgui_list_proc(msg, &e, c.key));
            EXPECT_EQ(c.selected_after, e.d1) << "key " << c.key << " from " << c.selected << "/" << c.first;
            EXPECT_EQ(c.first_after, e.d2) << "key " << c.key << " from " << c.selected << "/" << c.first;
            EXPECT_EQ(-1, e.aux2) << "moving activates nothing";
        }
    }
}

// Keys without a meaning to the list, and any key release, leave selection and scroll untouched
// and answer QVGUI_D_O_K.
TEST_F(ListTest, OtherKeysAreNotUsed)
{
    QVGUI_ELEMENT e = list(3, 1);
    for (int key : {ALLEGRO_KEY_A, ALLEGRO_KEY_LEFT, ALLEGRO_KEY_TAB}) {
        EXPECT_EQ(QVGUI_D_O_K, qvgui_list_proc(QVGUI_MSG_KEYDOWN, &e, key));
        EXPECT_EQ(3, e.d1);
        EXPECT_EQ(1, e.d2);
    }
    EXPECT_EQ(QVGUI_D_O_K, qvgui_list_proc(QVGUI_MSG_KEYUP, &e, ALLEGRO_KEY_DOWN));
    EXPECT_EQ(3, e.d1);
}

// A button-2 double-click activates nothing; button 1 copies the selection into aux2. Enter
// activates the current d1, 6, without moving it.
TEST_F(ListTest, DoubleClickAndEnterActivateTheSelection)
{
    QVGUI_ELEMENT e = list(3, 0);
    qvgui_list_proc(QVGUI_MSG_DCLICK, &e, 2);
    EXPECT_EQ(-1, e.aux2) << "only the left button";
    qvgui_list_proc(QVGUI_MSG_DCLICK, &e, 1);
    EXPECT_EQ(3, e.aux2);
    e.d1 = 6;
    EXPECT_EQ(QVGUI_D_USED_CHAR | QVGUI_D_REDRAWME, qvgui_list_proc(QVGUI_MSG_KEYDOWN, &e, ALLEGRO_KEY_ENTER));
    EXPECT_EQ(6, e.aux2);
    EXPECT_EQ(6, e.d1);
}

// The pressed row is first + mouse_y / 10: first 2 at y 25 gives 2 + 2 = 4, first 8 at y 49 gives
// 12, past the last item and held at 9. Pressing the item already selected asks for no redraw, and
// a press never scrolls.
TEST_F(ListTest, PressingAnItemSelectsIt)
{
    struct Case {
        int first, mouse_y, selected_after;
        int answer;
    } cases[] = {
        {2, 25, 4, QVGUI_D_WANTFOCUS | QVGUI_D_REDRAWME},
        {0, 5, 0, QVGUI_D_WANTFOCUS}, // already selected
        {8, 49, 9, QVGUI_D_WANTFOCUS | QVGUI_D_REDRAWME}, // below the last item: the last
    };
    for (const Case &c : cases) {
        QVGUI_ELEMENT e = list(0, c.first);
        e.mouse_x = 10;
        e.mouse_y = c.mouse_y;
        EXPECT_EQ(c.answer, qvgui_list_proc(QVGUI_MSG_MOUSEDOWN, &e, 1));
        EXPECT_EQ(c.selected_after, e.d1);
        EXPECT_EQ(c.first, e.d2);
    }
}

// Scroll values are in pixels and d2 takes them in whole items of 10, so 30 gives 3 and the end
// value 60 gives 6. Releasing over the items still ends the bar's drag, after which moves change
// neither the scroll nor the selection.
TEST_F(ListTest, DraggingItsScrollBar)
{
    // Content (10 + 1) * 10 = 110 in 50: scroll range 60; the bar is 16
    // wide at x 84, its handle 50 * 50 / 110 = 22 tall, its track 28.
    QVGUI_ELEMENT e = list(0, 0);
    e.mouse_x = 90;
    e.mouse_y = 11;
    EXPECT_EQ(QVGUI_D_WANTFOCUS, qvgui_list_proc(QVGUI_MSG_MOUSEDOWN, &e, 1));
    EXPECT_EQ(0, e.d1) << "a press on the bar selects nothing";
    EXPECT_TRUE(e.flags & QVGUI_D_TRACKMOUSE) << "the bar's drag is the list's";

    e.mouse_y = 11 + 14; // p = 14: value 14 * 60 / 28 = 30
    EXPECT_EQ(QVGUI_D_REDRAWME, qvgui_list_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
    EXPECT_EQ(3, e.d2);
    e.mouse_y = 200; // the end: value 60
    qvgui_list_proc(QVGUI_MSG_MOUSEMOVE, &e, 0);
    EXPECT_EQ(6, e.d2);
    e.mouse_x = 10; // released over the items
    qvgui_list_proc(QVGUI_MSG_MOUSEUP, &e, 1);
    EXPECT_FALSE(e.flags & QVGUI_D_TRACKMOUSE);
    e.mouse_y = 11;
    EXPECT_EQ(QVGUI_D_O_K, qvgui_list_proc(QVGUI_MSG_MOUSEMOVE, &e, 0));
    EXPECT_EQ(6, e.d2);
    EXPECT_EQ(0, e.d1);
}

// Each notch moves one 10-pixel item, positive deltas towards the top; the result is held between
// 0 and 60 / 10 = 6, and only an actual change asks for a redraw.
TEST_F(ListTest, WheelScrollsByWholeItems)
{
    struct Case {
        int first, delta, first_after;
    } cases[] = {
        {3, 1, 2},    // a notch up: one item up
        {3, -1, 4},   // a notch down: one item down
        {3, 10, 0},   // not above the first item
        {3, -100, 6}, // nor past the scroll range (60 pixels)
        {0, 1, 0},
    };
    for (const Case &c : cases) {
        QVGUI_ELEMENT e = list(0, c.first);
        int answer = qvgui_list_proc(QVGUI_MSG_WHEEL, &e, c.delta);
        EXPECT_EQ(c.first_after, e.d2) << c.first << " by " << c.delta;
        EXPECT_EQ(c.first_after != c.first ? QVGUI_D_REDRAWME : QVGUI_D_O_K, answer);
        EXPECT_EQ(0, e.d1) << "the wheel leaves the selection";
    }
}

// With 3 items the content (3 + 1) * 10 = 40 fits in 50; with 10 items aux1 = 0 takes the bar
// away. Either way x 95, which a 16-wide bar would cover from 84, selects row 22 / 10 = 2, and the
// wheel scrolls nothing.
TEST_F(ListTest, WithoutAScrollBarPressesOnTheRightSelect)
{
    // Three items fit: no bar. With the bar width 0 there is none either.
    for (int count : {3, 10}) {
        items.texts.resize(static_cast<size_t>(count));
        QVGUI_ELEMENT e = list(0, 0);
        if (count == 10)
            e.aux1 = 0;
        e.mouse_x = 95;
        e.mouse_y = 22;
        EXPECT_EQ(QVGUI_D_WANTFOCUS | QVGUI_D_REDRAWME, qvgui_list_proc(QVGUI_MSG_MOUSEDOWN, &e, 1));
        EXPECT_EQ(2, e.d1);
        EXPECT_EQ(QVGUI_D_O_K, qvgui_list_proc(QVGUI_MSG_WHEEL, &e, -1));
        EXPECT_EQ(0, e.d2);
    }
}

// The timer message pulls the first item back into 0 to 9, the last item's index.
TEST_F(ListTest, FirstVisibleItemStaysInsideTheList)
{
    QVGUI_ELEMENT e = list(0, 40);
    qvgui_list_proc(QVGUI_MSG_TIMER, &e, 0);
    EXPECT_EQ(9, e.d2);
    e.d2 = -5;
    qvgui_list_proc(QVGUI_MSG_TIMER, &e, 0);
    EXPECT_EQ(0, e.d2);
}

// Item 1 is 30 * 6 = 180 pixels, wider than the list, to show where its text stops; item 2 tests
// the tab split; aux3 makes item 3 the alternative-colour item. The 60-high canvas shows anything
// drawn below the list's 50.
TEST_F(ListTest, DrawsItemsSelectionAndScrollBar)
{
    items.texts[1] = std::string(30, 'W'); // wider than the list
    items.texts[2] = "L\tR";
    QVGUI_ELEMENT e = list(1, 0);
    e.aux3 = 3;
    e.flags = QVGUI_D_GOTFOCUS;
    PixelCanvas canvas(100, 60);
    EXPECT_EQ(QVGUI_D_O_K, qvgui_object_message(&e, QVGUI_MSG_DRAW, 0));

    // Rows are 10 high; text starts 4 right and 2 down in the row.
    EXPECT_EQ(looks.colour(N, 0), test_pixel(canvas.bitmap, 5, 3)) << "item 0";
    // x 3 is left of the text's 4-pixel indent, so only a fill of the selected row can colour it.
    EXPECT_EQ(looks.colour(S, 0), test_pixel(canvas.bitmap, 3, 12)) << "the selected row is filled";
    EXPECT_EQ(looks.colour(S, 1), test_pixel(canvas.bitmap, 40, 15)) << "in the selection colours";
    EXPECT_EQ(looks.colour(S, 1), test_pixel(canvas.bitmap, 83, 15)) << "up to the bar";
    // The bar spans 84 to 100 and its handle the top 22 pixels, drawn over the long item's text at
    // y 15.
    EXPECT_EQ(looks.colour(H, 0), test_pixel(canvas.bitmap, 90, 15)) << "the bar's handle, over the text";
    EXPECT_EQ(looks.colour(H, 1), test_pixel(canvas.bitmap, 90, 40)) << "the bar's track";
    // "L<tab>R": L at the left, R ending at the item width minus 4.
    EXPECT_EQ(looks.colour(N, 0), test_pixel(canvas.bitmap, 5, 25));
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 12, 25));
    // With the bar, items are 84 wide: R's 6 pixels end at 84 - 4 = 80, covering 74 to 79, so 73
    // stays clear.
    EXPECT_EQ(looks.colour(N, 0), test_pixel(canvas.bitmap, 84 - 4 - 1, 25));
    EXPECT_EQ(looks.colour(N, 0), test_pixel(canvas.bitmap, 84 - 4 - 6, 25));
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 84 - 4 - 7, 25));
    EXPECT_EQ(looks.colour(N, 3), test_pixel(canvas.bitmap, 5, 35)) << "item aux3 in the alternative colour";
    // Five rows fit in 50 pixels; the sixth starts at the bottom edge.
    for (int i : items.asked)
        EXPECT_LE(i, 4);
    // (5, 53) is in the row below the list but inside the canvas.
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 5, 53)) << "nothing below the list";
}

// Without focus the selected row is not filled and item 1, also the aux3 item, draws in normal
// slot 3; three items fit, so no bar stops the 180-pixel first item before x 95. With focus the
// same item turns to selected slot 3.
TEST_F(ListTest, SelectionIsHighlightedOnlyWithTheFocus)
{
    items.texts.resize(3);
    items.texts[0] = std::string(30, 'W');
    QVGUI_ELEMENT e = list(1, 0);
    e.aux3 = 1;
    PixelCanvas canvas(100, 50);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    EXPECT_EQ(test_clear, test_pixel(canvas.bitmap, 3, 12));
    EXPECT_EQ(looks.colour(N, 3), test_pixel(canvas.bitmap, 5, 15));
    EXPECT_EQ(looks.colour(N, 0), test_pixel(canvas.bitmap, 95, 5)) << "no bar: items use the full width";
    e.flags = QVGUI_D_GOTFOCUS;
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    EXPECT_EQ(looks.colour(S, 3), test_pixel(canvas.bitmap, 5, 15)) << "alternative selected colour";
}

// With no items, drawing, keys and a press must never call the getter with an item index, and the
// first item stays 0.
TEST_F(ListTest, EmptyListAsksForNoItem)
{
    items.texts.clear();
    QVGUI_ELEMENT e = list(0, 0);
    e.flags = QVGUI_D_GOTFOCUS;
    PixelCanvas canvas(100, 50);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    for (int key : {ALLEGRO_KEY_DOWN, ALLEGRO_KEY_END, ALLEGRO_KEY_PGDN, ALLEGRO_KEY_UP})
        qvgui_list_proc(QVGUI_MSG_KEYDOWN, &e, key);
    e.mouse_y = 30;
    qvgui_list_proc(QVGUI_MSG_MOUSEDOWN, &e, 1);
    qvgui_object_message(&e, QVGUI_MSG_DRAW, 0);
    EXPECT_TRUE(items.asked.empty());
    EXPECT_EQ(0, e.d2);
}

// With dp null there is no getter, and both start and draw must stop on the assertion naming func.
// The threadsafe style re-executes the test binary for each death check instead of forking the
// running process, which gtest advises when other threads may exist.
TEST(ListDeathTest, NeedsAGetter)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    QVGUI_ELEMENT e = test_element(qvgui_list_proc, nullptr, 0, 0, 10, 10);
    EXPECT_DEATH(qvgui_list_proc(QVGUI_MSG_START, &e, 0), "assertion failed: func");
    EXPECT_DEATH(qvgui_list_proc(QVGUI_MSG_DRAW, &e, 0), "assertion failed: func");
}
