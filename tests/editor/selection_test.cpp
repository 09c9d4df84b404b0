// The Select tool, lifting and dragging the floating selection, committing
// it, and picking colours from the palette.
#include "editor/app_state.h"
#include "editor/screen/canvas.h"
#include "editor/screen/input.h"
#include "editor_state.h"

namespace {

// Fixture for the Select tool and its floating selection, with helpers that paint a known square,
// make a marquee by dragging, and check the marquee and float rectangles together.
class Selection : public EditorState {
protected:
    // A 10 x 10 red square at (10, 10) with a blue pixel at (12, 12).
    void paint_square()
    {
        // The blue pixel overwrites one red pixel, so the face holds exactly 100 painted pixels:
        // 99 red and 1 blue.
        test_fill(face(), 10, 10, 10, 10, test_rgba(255, 0, 0));
        test_fill(face(), 12, 12, 1, 1, test_rgba(0, 0, 255));
    }
    // Switches to Select before dragging, so whatever tool a test had chosen is replaced; the drag
    // runs from (x0, y0) to (x1, y1) with the left button.
    void select(int x0, int y0, int x1, int y1)
    {
        app.current_tool = APP_TOOL_SELECT;
        drag(TEST_LEFT, x0, y0, x1, y1);
    }
    // The array r is read as left, top, right, bottom, and the label names which rectangle failed
    // in each message.
    void expect_rect(const int *r, int left, int top, int right, int bottom, const char *what)
    {
        EXPECT_EQ(r[0], left) << what << " left";
        EXPECT_EQ(r[1], top) << what << " top";
        EXPECT_EQ(r[2], right) << what << " right";
        EXPECT_EQ(r[3], bottom) << what << " bottom";
    }
    // After a plain marquee drag, the float rectangle is expected to equal the selection
    // rectangle, so both are checked against the same four values.
    void expect_select(int left, int top, int right, int bottom)
    {
        const int s[] = {app.select_left, app.select_top, app.select_right, app.select_bottom};
        const int f[] = {app.float_left, app.float_top, app.float_right, app.float_bottom};
        expect_rect(s, left, top, right, bottom, "select");
        expect_rect(f, left, top, right, bottom, "float");
    }
};

// Whatever corner the drag starts from, the rectangle comes out ordered as min/max; for example,
// (20, 20) to (10, 10) gives left 10, top 10, right 20, bottom 20, with right and bottom
// exclusive.
TEST_F(Selection, SelectRectangleInEveryDragDirection)
{
    struct {
        int sx, sy, cx, cy;
        int left, top, right, bottom;
    } cases[] = {
        {10, 10, 20, 20, 10, 10, 20, 20},
        {20, 20, 10, 10, 10, 10, 20, 20}, // columns and rows 10 to 19
        {20, 10, 10, 20, 10, 10, 20, 20},
        {5, 30, 60, 2, 5, 2, 60, 30},
    };
    for (const auto &c : cases) {
        select(c.sx, c.sy, c.cx, c.cy);
        EXPECT_TRUE(app.selection);
        expect_select(c.left, c.top, c.right, c.bottom);
        // A marquee drag alone lifts nothing; the float bitmap is created only when a later press
        // lands inside the selection.
        EXPECT_EQ(app.float_bitmap, nullptr) << "a marquee only";
    }
}

// Each case has zero width, zero height, or both: a click at one point, a horizontal drag and a
// vertical drag.
TEST_F(Selection, NoSelectionWithoutAnArea)
{
    struct {
        int sx, sy, cx, cy;
    } cases[] = {{15, 15, 15, 15}, {10, 10, 30, 10}, {10, 10, 10, 30}};
    for (const auto &c : cases) {
        // A valid selection is made first, so the check below shows that an empty drag clears an
        // existing selection and does not merely fail to make one.
        select(2, 2, 8, 8);
        ASSERT_TRUE(app.selection);
        select(c.sx, c.sy, c.cx, c.cy);
        EXPECT_FALSE(app.selection) << c.sx << "," << c.sy << " -> " << c.cx << "," << c.cy;
    }
}

// Making a marquee over painted pixels must not lift or clear them; the blue pixel stays and the
// count stays at 100.
TEST_F(Selection, SelectingChangesNoPixel)
{
    paint_square();
    select(20, 20, 10, 10);
    EXPECT_EQ(test_pixel(face(), 12, 12), (TestRGBA{0, 0, 255, 255}));
    EXPECT_EQ(test_painted(face()), 100);
}

// Lift the square, drag it by (-3, 2), let go: the face is unchanged until
// the next press on the canvas commits the float with a transparent hole
// where the square was.
TEST_F(Selection, DraggedFloatLeavesAHoleAndIsCommittedByTheNextPress)
{
    paint_square();
    test_fill(face(), 30, 30, 2, 2, test_rgba(0, 255, 0)); // outside the selection
    // The marquee covers columns and rows 10 to 19, which is the whole red square, while the green
    // block stays outside.
    select(10, 10, 20, 20);

    // Changing the tool directly does not commit the marquee; a press inside the selection still
    // grabs and drags it.
    app.current_tool = APP_TOOL_PENCIL; // chosen from the menu: no commit
    // Pressing at (15, 15) and ending at (12, 17) moves the float by (-3, 2), so its rectangle
    // goes from (10, 10, 20, 20) to (7, 12, 17, 22).
    drag(TEST_LEFT, {{15, 15}, {14, 16}, {12, 17}});
    EXPECT_EQ(app.mode, APP_MODE_UI);
    ASSERT_NE(app.float_bitmap, nullptr);
    EXPECT_TRUE(app.selection);
    EXPECT_EQ(app.float_left, 7);
    EXPECT_EQ(app.float_top, 12);
    EXPECT_EQ(app.float_right, 17);
    EXPECT_EQ(app.float_bottom, 22);
    EXPECT_EQ(app.select_left, 10) << "the hole stays where the selection was made";
    // 104 is the 100 pixels of the square plus the 4 green ones; lifting and moving leave the face
    // untouched.
    EXPECT_EQ(test_painted(face()), 104) << "the face waits for the commit";

    // The canvas shows the moved square over the hole.
    qvf_mouse_x = 400;
    qvf_mouse_y = 340;
    tick();
    // The blue pixel at (12, 12) shows at (9, 14) after the (-3, 2) move; (18, 15) lies in the
    // hole right of the float's edge at 17, and (12, 10) lies in the hole above its top at 12.
    EXPECT_EQ(test_pixel(app.canvas, 9, 14), (TestRGBA{0, 0, 255, 255}));
    EXPECT_EQ(test_pixel(app.canvas, 18, 15).a, 0);
    EXPECT_EQ(test_pixel(app.canvas, 12, 10).a, 0);

    // A pencil press outside the float commits the float first and then draws one yellow pixel at
    // (40, 40).
    app.left_color = test_rgba(255, 255, 0);
    drag(TEST_LEFT, {{40, 40}});
    EXPECT_FALSE(app.selection);
    EXPECT_EQ(app.float_bitmap, nullptr);
    EXPECT_EQ(app.float_background, nullptr);
    std::string expected;
    // The expected 64 by 58 picture marks the moved square at columns 7 to 16 and rows 12 to 21,
    // the green block, and the pencil dot; the uncovered part of the hole is '.'.
    for (int y = 0; y < 58; y++) {
        for (int x = 0; x < 64; x++) {
            bool on = (x >= 7 && x < 17 && y >= 12 && y < 22) || (x >= 30 && x < 32 && y >= 30 && y < 32) ||
                      (x == 40 && y == 40);
            expected += on ? '#' : '.';
        }
        expected += '\n';
    }
    EXPECT_EQ(test_picture(face(), 0, 0, 64, 58), expected);
    EXPECT_EQ(test_pixel(face(), 9, 14), (TestRGBA{0, 0, 255, 255})) << "the blue pixel moved by (-3, 2)";
    EXPECT_EQ(test_pixel(face(), 40, 40), (TestRGBA{255, 255, 0, 255}));
}

// The float is moved one pixel right, so it covers most of its own hole; only column 10 stays
// empty, and the count stays at 100.
TEST_F(Selection, FloatOverlappingTheHoleKeepsItsPixels)
{
    paint_square();
    select(10, 10, 20, 20);
    drag(TEST_LEFT, {{15, 15}, {16, 15}});
    app_unselect(&app);
    EXPECT_EQ(test_pixel(face(), 10, 10).a, 0) << "uncovered part of the hole";
    // The square's right column, 19, lands on column 20 after the one-pixel move.
    EXPECT_EQ(test_pixel(face(), 20, 19), (TestRGBA{255, 0, 0, 255}));
    EXPECT_EQ(test_pixel(face(), 13, 12), (TestRGBA{0, 0, 255, 255}));
    EXPECT_EQ(test_painted(face()), 100);
}

// A right-button press inside the selection with the pencil neither lifts the float nor paints,
// and the marquee stays where it is.
TEST_F(Selection, RightClickInsideASelectionChangesNothing)
{
    paint_square();
    select(10, 10, 20, 20);
    app.current_tool = APP_TOOL_PENCIL;
    app.right_color = test_rgba(0, 255, 0);
    drag(TEST_RIGHT, {{15, 15}, {16, 16}});
    EXPECT_EQ(app.mode, APP_MODE_UI);
    EXPECT_TRUE(app.selection);
    EXPECT_EQ(app.float_bitmap, nullptr);
    expect_select(10, 10, 20, 20);
    EXPECT_EQ(test_painted(face()), 100);
    EXPECT_EQ(test_pixel(face(), 15, 15), (TestRGBA{255, 0, 0, 255}));
}

// The float is moved by (0, 5); pressing the 9 key then switches to Select and commits, so the
// blue pixel ends at (12, 17).
TEST_F(Selection, PressingADigitCommitsTheFloat)
{
    paint_square();
    select(10, 10, 20, 20);
    drag(TEST_LEFT, {{15, 15}, {15, 20}});
    ASSERT_NE(app.float_bitmap, nullptr);
    app.current_tool = APP_TOOL_LINE;
    qvf_key[ALLEGRO_KEY_9] = true;
    tick();
    EXPECT_EQ(app.current_tool, APP_TOOL_SELECT);
    // The key flag is cleared once handled, so the same press does not act again on the next tick.
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_9]) << "the key is consumed";
    EXPECT_FALSE(app.selection);
    EXPECT_EQ(app.float_bitmap, nullptr);
    EXPECT_EQ(test_pixel(face(), 12, 17), (TestRGBA{0, 0, 255, 255}));
    EXPECT_EQ(test_pixel(face(), 12, 12).a, 0);
}

// The red block fills columns 60 to 63 and rows 50 to 57, reaching the face's corner, while the
// marquee extends past it to (70, 62).
TEST_F(Selection, SelectionPartlyOutsideTheFaceLiftsWhatIsInside)
{
    test_fill(face(), 60, 50, 4, 8, test_rgba(255, 0, 0));
    select(60, 50, 70, 62);
    EXPECT_TRUE(app.selection);
    // The drag moves the float by (-10, -10); committing gives 32 painted pixels (4 by 8), with
    // the corner at (50, 40) and the old place left transparent.
    drag(TEST_LEFT, {{61, 51}, {51, 41}});
    app_unselect(&app);
    EXPECT_EQ(test_painted(face()), 32);
    EXPECT_EQ(test_pixel(face(), 50, 40), (TestRGBA{255, 0, 0, 255}));
    EXPECT_EQ(test_pixel(face(), 60, 50).a, 0);
}

// A lifted float put down where it was lifted, or dragged away and back,
// leaves every pixel of the face as it was, half-transparent ones included.
TEST_F(Selection, FloatPutDownUnmovedKeepsEveryPixel)
{
    // Every pixel gets its own colour and an alpha of (x*5 + y*3) % 256, so the face includes
    // fully transparent, partly transparent and opaque pixels.
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++)
            test_fill(face(), x, y, 1, 1, test_rgba(x * 4, y * 4, 255 - x, (x * 5 + y * 3) % 256));
    const std::string before = test_pixels(face());
    struct {
        const char *what;
        std::vector<std::pair<int, int>> path;
    } cases[] = {
        {"not moved", {{15, 15}}},
        {"dragged away and back", {{15, 15}, {22, 19}, {30, 30}, {15, 15}}},
    };
    // Each case makes a fresh marquee; the first path is a press and release at one point, and the
    // second returns to the press point.
    for (const auto &c : cases) {
        select(10, 10, 20, 20);
        drag(TEST_LEFT, c.path);
        ASSERT_NE(app.float_bitmap, nullptr) << c.what;
        app_unselect(&app);
        EXPECT_TRUE(test_pixels(face()) == before) << c.what;
    }
}

// A lifted float dragged onto other pixels and put down: where it lands on
// transparent pixels each of its pixels keeps its four bytes; over the
// picture it is laid on as a half-transparent colour is, so a red of half
// alpha over opaque blue gives a purple of half of each, never a brighter
// red; its transparent pixels leave the picture as it was, whatever colour
// bytes they carry. The canvas shows while it floats what the commit writes.
TEST_F(Selection, MovedFloatIsLaidOverThePictureWithItsOwnAlpha)
{
    // The four lifted pixels are half-alpha red, transparent with nonzero colour bytes, opaque,
    // and quarter-alpha.
    const TestRGBA lifted[] = {{255, 0, 0, 128}, {40, 50, 60, 0}, {10, 20, 30, 255}, {200, 100, 50, 64}};
    struct {
        const char *what;
        TestRGBA under;
        TestRGBA put_down[4];
    } cases[] = {
        {"over transparent pixels", {0, 0, 0, 0},
         {{255, 0, 0, 128}, {0, 0, 0, 0}, {10, 20, 30, 255}, {200, 100, 50, 64}}},
        {"over transparent pixels with colour bytes", {9, 8, 7, 0},
         {{255, 0, 0, 128}, {9, 8, 7, 0}, {10, 20, 30, 255}, {200, 100, 50, 64}}},
        {"over opaque blue", {0, 0, 255, 255},
         {{128, 0, 127, 255}, {0, 0, 255, 255}, {10, 20, 30, 255}, {50, 25, 204, 255}}},
        {"over half-transparent blue", {0, 0, 255, 128},
         {{170, 0, 85, 192}, {0, 0, 255, 128}, {10, 20, 30, 255}, {80, 40, 173, 160}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole face is cleared each time, so no pixels from an earlier case remain at the
        // landing spot or in the hole.
        test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 0, 0));
        for (int i = 0; i < 4; i++) {
            test_fill(face(), 10 + i, 10, 1, 1, test_rgba(lifted[i].r, lifted[i].g, lifted[i].b, lifted[i].a));
            test_fill(face(), 40 + i, 30, 1, 1, test_rgba(c.under.r, c.under.g, c.under.b, c.under.a));
        }
        // The marquee covers columns 10 to 13 of row 10 only, which are the four lifted pixels.
        select(10, 10, 14, 11);
        drag(TEST_LEFT, {{11, 10}, {41, 30}}); // moved by (30, 20)
        ASSERT_NE(app.float_bitmap, nullptr);
        // A tick renders the canvas while the float is still lifted, so the blend shown can be
        // compared with the blend the commit writes.
        qvf_mouse_x = 400;
        qvf_mouse_y = 340;
        tick();
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(test_pixel(app.canvas, 40 + i, 30), c.put_down[i]) << "floating, pixel " << i;
        app_unselect(&app);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(test_pixel(face(), 40 + i, 30), c.put_down[i]) << "put down, pixel " << i;
            // The lifted pixels leave a fully transparent hole, including the one whose alpha was
            // already 0.
            EXPECT_EQ(test_pixel(face(), 10 + i, 10), (TestRGBA{0, 0, 0, 0})) << "the hole, pixel " << i;
        }
    }
}

using Palette = EditorState;

// The palette spans columns 323 to 386 and rows 64 to 319, as the cases here and the off-palette
// points in the next test show.
TEST_F(Palette, PickingColoursWithEitherButton)
{
    // The palette sits at (V - P + 3, T + 32) = (323, 64).
    struct {
        int x, y, button;
        TestRGBA hover;
        const char *what;
    } cases[] = {
        {323, 64, -1, {0, 0, 0, 0}, "magenta stands for transparent"},
        {335, 64, 0, {255, 0, 0, 255}, "red, left button"},
        {386, 319, 1, {0, 0, 255, 255}, "blue in the last pixel, right button"},
        {330, 70, 0, {0, 0, 0, 0}, "magenta with the left button"},
    };
    // Distinct starting colours let the test tell an untouched colour from a picked one.
    app.left_color = test_rgba(1, 2, 3);
    app.right_color = test_rgba(4, 5, 6);
    for (const auto &c : cases) {
        // The colours are read before the tick, so each case checks that the button not pressed
        // kept its previous value.
        TestRGBA left = test_rgba8(app.left_color), right = test_rgba8(app.right_color);
        qvf_mouse_x = c.x;
        qvf_mouse_y = c.y;
        if (c.button >= 0)
            qvf_mouse_button[c.button] = true;
        tick();
        EXPECT_EQ(test_rgba8(app.hover_color), c.hover) << c.what;
        EXPECT_EQ(test_rgba8(app.left_color), c.button == 0 ? c.hover : left) << c.what;
        EXPECT_EQ(test_rgba8(app.right_color), c.button == 1 ? c.hover : right) << c.what;
        // The button is released so the next case starts with nothing held.
        if (c.button >= 0)
            qvf_mouse_button[c.button] = false;
    }
}

// The points are one pixel past each palette edge (322, 387, 63, 320) plus two far off; each
// starts from hovering red, so a stale hover colour would fail the check.
TEST_F(Palette, HoverColourIsTransparentOffThePalette)
{
    struct {
        int x, y;
    } outside[] = {{322, 100}, {387, 100}, {350, 63}, {350, 320}, {100, 100}, {350, 10}};
    for (const auto &p : outside) {
        qvf_mouse_x = 335;
        qvf_mouse_y = 64;
        tick();
        ASSERT_EQ(test_rgba8(app.hover_color), (TestRGBA{255, 0, 0, 255}));
        qvf_mouse_x = p.x;
        qvf_mouse_y = p.y;
        // A press and a release tick at the outside point must also leave the hover colour
        // transparent.
        qvf_mouse_button[0] = true;
        tick();
        qvf_mouse_button[0] = false;
        tick();
        EXPECT_EQ(test_rgba8(app.hover_color), (TestRGBA{0, 0, 0, 0})) << p.x << "," << p.y;
    }
}

// Colours are picked without an avatar too.
TEST_F(Palette, PickingWorksWithoutAnAvatar)
{
    // The avatar is destroyed and cleared; a right click on the palette must still set the right
    // colour.
    pello_destroy_avatar(app.avatar);
    app.avatar = nullptr;
    qvf_mouse_x = 340;
    qvf_mouse_y = 100;
    qvf_mouse_button[1] = true;
    tick();
    EXPECT_EQ(test_rgba8(app.right_color), (TestRGBA{0, 0, 255, 255}));
}

} // namespace
