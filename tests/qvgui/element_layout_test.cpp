// Boxes, layout frames, window frames and text labels.
#include "element_canvas.h"
#include "player_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Text, label ink and box edges are looked for in this opaque black; the disabled label expects
// grey instead.
const TestRGBA BLACK = {0, 0, 0, 255};

// Starts the elements of a dialog (as a player does) and ends them again.
void start_dialog(QVGUI_DIALOG *dialog)
{
    // Initialising a player sends the start messages on which frames place their children;
    // shutting it down at once leaves the moved coordinates in dialog->elements for the checks. A
    // failed ASSERT_NE returns only from this helper, so the calling test carries on.
    QVGUI_DIALOG_PLAYER *p = qvgui_init_dialog(dialog->elements, -1, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, p);
    qvgui_shutdown_dialog(p);
}

// Every other argument of qvgui_dialog_add_element is zero or null, and text goes in as the
// element's pointer argument, which the window-frame tests use for the title.
QVGUI_ELEMENT *add(QVGUI_DIALOG *dialog, QVGUI_ELEMENT_PROC proc, int x, int y, int w, int h, int d1 = 0, int d2 = 0,
                   const char *text = nullptr)
{
    return qvgui_dialog_add_element(dialog, nullptr, proc, x, y, w, h, 0, 0, d1, d2, (void *)text, nullptr, nullptr);
}

} // namespace

// Three 20-wide children leave 40 of the frame's 100 pixels free. The expected offsets put 10 at
// both edges and between the children for alignment 1, 13 (40 / 3, truncated) after each child for
// 0, and 13 before each child for 2, e.g. 13, 13 + 20 + 13 = 46, then 79.
TEST(FrameLayout, RowSpacesItsChildrenByAlignment)
{
    struct Case {
        int align;
        std::vector<int> xs;
    } cases[] = {{1, {10, 40, 70}}, {0, {0, 33, 66}}, {2, {13, 46, 79}}};
    for (const Case &c : cases) {
        QVGUI_DIALOG *dialog = qvgui_create_dialog();
        QVGUI_ELEMENT *frame = add(dialog, qvgui_frame_proc, 5, 50, 100, 40, 0, c.align);
        // The id is set before any child names it as parent; only elements whose parent matches it
        // are expected to move.
        frame->id = 7;
        frame->aux1 = 1; // centred across
        int heights[3] = {10, 20, 40};
        for (int h : heights)
            add(dialog, qvgui_box_proc, 0, 0, 20, h)->parent = 7;
        // Left with parent 0 while the frame's id is 7, it must keep its place.
        add(dialog, qvgui_box_proc, 300, 300, 20, 20); // not a child
        start_dialog(dialog);
        for (int i = 0; i < 3; i++) {
            // Children follow the frame in the element array, so child i is elements[i + 1];
            // across the row each is centred in the 40-pixel height, e.g. the 10-high one at 50 +
            // 15 = 65.
            EXPECT_EQ(5 + c.xs[static_cast<size_t>(i)], dialog->elements[i + 1].x) << "alignment " << c.align;
            EXPECT_EQ(50 + (40 - heights[i]) / 2, dialog->elements[i + 1].y);
        }
        EXPECT_EQ(300, dialog->elements[4].x);
        // A fresh dialog per case keeps one case's moved elements out of the next.
        qvgui_destroy_dialog(dialog);
    }
}

// Two 30-high children leave 30 of the column's 90 pixels; the expected y values put 15 after each
// child (0, then 30 + 15 = 45), and the x values right-align the 10- and 20-wide boxes in the
// 50-wide column (40 and 30). The second frame keeps id 0, so the box naming parent 0 must stay at
// 9.
TEST(FrameLayout, ColumnAlignsAcrossAndAFrameWithoutIdDoesNothing)
{
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    QVGUI_ELEMENT *column = add(dialog, qvgui_frame_proc, 0, 0, 50, 90, 1, 2);
    column->id = 3;
    column->aux1 = 0; // from the top
    add(dialog, qvgui_box_proc, 0, 0, 10, 30)->parent = 3;
    add(dialog, qvgui_box_proc, 0, 0, 20, 30)->parent = 3;
    QVGUI_ELEMENT *idle = add(dialog, qvgui_frame_proc, 0, 0, 50, 50);
    idle->parent = 0;
    add(dialog, qvgui_box_proc, 9, 9, 10, 10)->parent = 0; // parent 0 of a frame without id
    start_dialog(dialog);
    EXPECT_EQ(0, dialog->elements[1].y);
    EXPECT_EQ(45, dialog->elements[2].y) << "gap (90 - 60) / 2 after a child";
    EXPECT_EQ(40, dialog->elements[1].x) << "right-aligned across";
    EXPECT_EQ(30, dialog->elements[2].x);
    EXPECT_EQ(9, dialog->elements[4].x);
    qvgui_destroy_dialog(dialog);
}

// Each character draws 8 pixels wide here: "Name" takes 32 from the left edge at 20, and "Bob" 24
// ending at the right edge 20 + 200 = 220.
TEST(TextLabel, ATabSplitsTheTextToBothEdges)
{
    ElementCanvas canvas(260, 20, al_map_rgb(255, 255, 255));
    LoneElement text(qvgui_text_proc, 20, 4, 200, 8);
    text->dp = (void *)"Name\tBob";
    canvas.draw(text.get());
    // Splitting the canvas at x 120 finds each side's ink on its own.
    InkBox left = find_ink(canvas.bitmap, BLACK, 0, 0, 120, 20);
    InkBox right = find_ink(canvas.bitmap, BLACK, 120, 0, 260, 20);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_GE(left.min_x, 20);
    EXPECT_LT(left.max_x, 20 + 32) << "Name is 32 wide from the left edge";
    EXPECT_GE(right.min_x, 220 - 24) << "Bob ends at the right edge";
    EXPECT_LT(right.max_x, 220);
    EXPECT_GE(right.max_x, 220 - 8);

    // A long left part is cut 4 pixels before the right part.
    canvas.clear(al_map_rgb(255, 255, 255));
    // At width 100 the right edge is 120 and Bob fills 96 to 120, so the left part must stop at
    // 92: ink in 84 to 92, none in 92 to 96, Bob's ink after.
    text->w = 100;
    text->dp = (void *)"ABCDEFGHIJKLMNOPQRSTUVWXYZ\tBob";
    canvas.draw(text.get());
    EXPECT_TRUE(find_ink(canvas.bitmap, BLACK, 20 + 72, 0, 20 + 76, 20).empty());
    EXPECT_FALSE(find_ink(canvas.bitmap, BLACK, 20 + 64, 0, 20 + 72, 20).empty());
    EXPECT_FALSE(find_ink(canvas.bitmap, BLACK, 20 + 76, 0, 20 + 100, 20).empty());
}

// "HHHHH" is 40 wide in the 100-wide element at x 10: left gives 10 to 50, centred 10 + 30 = 40 to
// 80, right 70 to 110. Each edge is checked to within one 8-pixel character.
TEST(TextLabel, AlignmentPlacesTheText)
{
    struct Case {
        int align;
        int from, to; // the text's 40 pixels
    } cases[] = {{0, 10, 50}, {1, 40, 80}, {2, 70, 110}};
    for (const Case &c : cases) {
        ElementCanvas canvas(130, 20, al_map_rgb(255, 255, 255));
        LoneElement text(qvgui_text_proc, 10, 4, 100, 8);
        text->dp = (void *)"HHHHH";
        text->d1 = c.align;
        canvas.draw(text.get());
        InkBox ink = find_ink(canvas.bitmap, BLACK, 0, 0, 130, 20);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.min_x, c.from) << "alignment " << c.align;
        EXPECT_LT(ink.min_x, c.from + 8);
        EXPECT_LT(ink.max_x, c.to);
        EXPECT_GE(ink.max_x, c.to - 8);
    }
}

// A disabled label must leave no black at all and show the default theme's grey instead.
TEST(TextLabel, DisabledTextUsesColourTwo)
{
    ElementCanvas canvas(60, 20, al_map_rgb(255, 255, 255));
    LoneElement text(qvgui_text_proc, 0, 0, 60, 8);
    text->dp = (void *)"abc";
    text->flags = QVGUI_D_DISABLED;
    canvas.draw(text.get());
    EXPECT_TRUE(find_ink(canvas.bitmap, BLACK, 0, 0, 60, 20).empty());
    EXPECT_FALSE(find_ink(canvas.bitmap, rgba(127, 127, 127), 0, 0, 60, 20).empty()) << "the default theme's grey";
}

// The 20 x 20 box has a black corner and a white inside, and (35, 35), outside it, keeps the
// canvas's starting colour; the clear element, though only 5 x 5, must then whiten (45, 45).
TEST(BoxAndClear, TheBoxDrawsItsFrameAndTheClearFillsTheWholeTarget)
{
    ElementCanvas canvas(50, 50);
    LoneElement box(qvgui_box_proc, 10, 10, 20, 20);
    canvas.draw(box.get());
    EXPECT_EQ(BLACK, canvas.at(10, 10));
    EXPECT_EQ(rgba(255, 255, 255), canvas.at(15, 15));
    EXPECT_EQ(rgba(0, 0, 255), canvas.at(35, 35));
    LoneElement clear(qvgui_clear_proc, 0, 0, 5, 5);
    canvas.draw(clear.get());
    EXPECT_EQ(rgba(255, 255, 255), canvas.at(45, 45)) << "cleared past its own box";
}

// The text lies inside the box, so the frame's size comes from the box alone; the drag must then
// move all three elements by one offset.
TEST(WindowFrame, SurroundsTheDialogAndDragsItByTheTitle)
{
    reset_input_state();
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    add(dialog, qvgui_window_frame_proc, 50, 40, 0, 0, 1, 0, "Title");
    add(dialog, qvgui_box_proc, 50, 40, 100, 60);
    add(dialog, qvgui_text_proc, 60, 50, 80, 8, 0, 0, "x");
    ALLEGRO_EVENT_QUEUE *queue = al_create_event_queue();
    ASSERT_TRUE(qvgui_show_dialog(dialog, queue, 0, nullptr));
    InputDriver input;
    input.attach(top_player());
    QVGUI_ELEMENT *e = dialog->elements;
    // Line height 8: the frame reaches 4 pixels round the elements and a
    // title line above them.
    EXPECT_EQ(46, e[0].x);
    EXPECT_EQ(108, e[0].w);
    EXPECT_EQ(40 - 4 - 8, e[0].y);
    EXPECT_EQ(8 + 60 + 8, e[0].h);

    // A press below the title bar drags nothing.
    input.move(100, 60);
    // (100, 60) is inside the box, below the title line that runs from y 28 to 36, so this press
    // and drag must leave every element where it was.
    input.press();
    input.move(110, 70);
    input.release();
    qvgui_logic();
    EXPECT_EQ(50, e[1].x);

    // By the title: every element follows the pointer.
    QVGUI_DIALOG_PLAYER *p = top_player();
    // Clearing redraw first shows that the drag itself asks for a redraw.
    p->redraw = false;
    // The press at (48, 30) falls on the title line; the last pointer position before qvgui_logic,
    // (68, 41), is 20 right and 11 down from it, the offset every element should move by.
    input.move(48, 30);
    input.press();
    input.move(63, 37);
    input.move(68, 41);
    qvgui_logic();
    EXPECT_TRUE(p->redraw);
    input.release();
    // Moving after the release must move nothing more, and the frame must stop tracking the mouse.
    input.move(90, 90);
    qvgui_logic();
    EXPECT_EQ(46 + 20, e[0].x);
    EXPECT_EQ(28 + 11, e[0].y);
    EXPECT_EQ(50 + 20, e[1].x);
    EXPECT_EQ(40 + 11, e[1].y);
    EXPECT_EQ(60 + 20, e[2].x);
    EXPECT_EQ(50 + 11, e[2].y);
    EXPECT_FALSE(e[0].flags & QVGUI_D_TRACKMOUSE);

    // The title is drawn centred on the top line.
    {
        // After the drag the frame spans 66 to 174, centre 120, so the 40-wide title should ink
        // 100 to 140; the empty checks leave 4 pixels on each side of that span out.
        ElementCanvas canvas(200, 150, al_map_rgb(0, 0, 255));
        qvgui_render();
        EXPECT_FALSE(find_ink(canvas.bitmap, BLACK, 100, 40, 140, 47).empty());
        EXPECT_TRUE(find_ink(canvas.bitmap, BLACK, 70, 40, 96, 47).empty());
        EXPECT_TRUE(find_ink(canvas.bitmap, BLACK, 144, 40, 170, 47).empty());
    }
    // Dialogs are closed before the queue passed to qvgui_show_dialog and the dialog are
    // destroyed, and the input state is reset so the next test starts with nothing pressed.
    close_all_dialogs();
    al_destroy_event_queue(queue);
    qvgui_destroy_dialog(dialog);
    reset_input_state();
}

// The frame starts at (0, 0) and after the first showing holds (46, 38); the same numbers on the
// second and third showing mean the result does not build on the frame's previous place.
TEST(WindowFrame, IsTheSameEachTimeItsDialogIsShown)
{
    reset_input_state();
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    add(dialog, qvgui_window_frame_proc, 0, 0, 0, 0, 1, 0, "Title");
    add(dialog, qvgui_box_proc, 50, 50, 100, 60);
    QVGUI_ELEMENT *frame = dialog->elements;
    for (int shown = 1; shown <= 3; shown++) {
        SCOPED_TRACE(shown);
        ASSERT_TRUE(qvgui_show_dialog(dialog, nullptr, 0, nullptr));
        // Line height 8: 4 pixels round the box and a title line above it.
        EXPECT_EQ(46, frame->x);
        EXPECT_EQ(50 - 4 - 8, frame->y);
        EXPECT_EQ(108, frame->w);
        EXPECT_EQ(8 + 60 + 8, frame->h);
        close_all_dialogs();
    }
    qvgui_destroy_dialog(dialog);
}
