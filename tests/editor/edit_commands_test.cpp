// Cut, Copy and Paste, with and without a selection.
#include "editor/commands/edit_commands.h"
#include "tests/editor/command_fixture.h"

namespace {

// Each test sets up the face or selection straight through app state, runs one menu handler, and
// checks the clipboard, the face through at(), undo_states and app->modified.
class EditCommands : public CommandTest {
protected:
    // Sets the select and float rectangles to the same corners, as a fresh selection with no moved
    // float has them; right and bottom are exclusive, so select(10, 10, 20, 20) covers 10 x 10
    // pixels.
    void select(int left, int top, int right, int bottom)
    {
        app->selection = true;
        app->select_left = app->float_left = left;
        app->select_top = app->float_top = top;
        app->select_right = app->float_right = right;
        app->select_bottom = app->float_bottom = bottom;
    }

    // A face with a pattern: (x, y) gets (x * 4, y * 4, 100), opaque.
    void paint_pattern()
    {
        // 64 x 58 covers the whole face, which is why a cut with no selection yields a clipboard
        // of exactly that size.
        for (int y = 0; y < 58; y++)
            for (int x = 0; x < 64; x++)
                put(x, y, al_map_rgba(x * 4, y * 4, 100, 255));
    }

    static TestRGBA pattern(int x, int y)
    {
        // The largest values, 63 * 4 = 252 and 57 * 4 = 228, fit in an unsigned char, so the casts
        // never wrap and no two pixels share a colour.
        return TestRGBA{static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4), 100, 255};
    }
};

TEST_F(EditCommands, CutWithoutASelectionTakesTheWholeFaceAndCanBeUndone)
{
    paint_pattern();
    ui_menu_proc_edit_cut(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    EXPECT_EQ(al_get_bitmap_width(app->clipboard), 64);
    EXPECT_EQ(al_get_bitmap_height(app->clipboard), 58);
    // The rectangle starts at 0, 0 here, so clipboard coordinates equal face coordinates.
    EXPECT_EQ(test_pixel(app->clipboard, 7, 9), pattern(7, 9));
    EXPECT_EQ(at(7, 9), CLEAR);
    EXPECT_EQ(at(63, 57), CLEAR);
    EXPECT_TRUE(qvf_refresh_menus_needed);
    // Cut is a change like any other: a snapshot, and unsaved.
    EXPECT_EQ(undo_states, 1);
    EXPECT_EQ(app->modified, 1);
    // Undo brings back the pixels the cut cleared, from the one snapshot counted above.
    ui_menu_proc_edit_undo(0, app);
    EXPECT_EQ(at(7, 9), pattern(7, 9));
}

TEST_F(EditCommands, CutWithASelectionTakesOnlyTheRectangle)
{
    paint_pattern();
    select(10, 10, 20, 20);
    ui_menu_proc_edit_cut(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    EXPECT_EQ(al_get_bitmap_width(app->clipboard), 10);
    EXPECT_EQ(al_get_bitmap_height(app->clipboard), 10);
    EXPECT_EQ(test_pixel(app->clipboard, 0, 0), pattern(10, 10));
    EXPECT_EQ(test_pixel(app->clipboard, 9, 9), pattern(19, 19));
    // Points inside the rectangle, then one just past each edge: (9, 10) left, (20, 15) right,
    // (15, 20) bottom, (15, 9) top; the right and bottom cases show the far edges stay untouched.
    struct {
        int x, y;
        bool cleared;
    } cases[] = {{10, 10, true}, {19, 19, true}, {15, 12, true}, {9, 10, false},
                 {20, 15, false}, {15, 20, false}, {15, 9, false}};
    for (const auto &c : cases)
        EXPECT_EQ(at(c.x, c.y), c.cleared ? CLEAR : pattern(c.x, c.y)) << c.x << "," << c.y;
    EXPECT_EQ(app->modified, 1);
}

TEST_F(EditCommands, CopyLeavesTheFaceAndTheHistoryAlone)
{
    paint_pattern();
    ui_menu_proc_edit_copy(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    EXPECT_EQ(al_get_bitmap_width(app->clipboard), 64);
    EXPECT_EQ(test_pixel(app->clipboard, 30, 40), pattern(30, 40));

    select(10, 10, 20, 20);
    ui_menu_proc_edit_copy(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    EXPECT_EQ(al_get_bitmap_width(app->clipboard), 10);
    EXPECT_EQ(al_get_bitmap_height(app->clipboard), 10);
    // Clipboard pixel (3, 4) is face pixel (10 + 3, 10 + 4), and the face keeps it since copy
    // clears nothing.
    EXPECT_EQ(test_pixel(app->clipboard, 3, 4), pattern(13, 14));
    EXPECT_EQ(at(13, 14), pattern(13, 14));
    EXPECT_EQ(undo_states, 0);
    EXPECT_EQ(app->modified, 0);
}

TEST_F(EditCommands, CopyOfASelectionReachingPastTheFaceIsTransparentThere)
{
    paint_pattern();
    // The rectangle runs past the 64 x 58 face; clipboard (3, 7) is face (60 + 3, 50 + 7), the
    // last face pixel, while (4, 7) and (3, 8) fall outside the face.
    select(60, 50, 70, 60);
    ui_menu_proc_edit_copy(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    EXPECT_EQ(test_pixel(app->clipboard, 3, 7), pattern(63, 57));
    EXPECT_EQ(test_pixel(app->clipboard, 4, 7), CLEAR);
    EXPECT_EQ(test_pixel(app->clipboard, 3, 8), CLEAR);
}

TEST_F(EditCommands, PasteFloatsTheClipboardAtTheTopLeftCorner)
{
    paint_pattern();
    select(10, 10, 20, 15);
    ui_menu_proc_edit_copy(0, app);
    app->selection = false;
    ui_menu_proc_edit_paste(0, app);

    EXPECT_TRUE(app->selection);
    // The float keeps the clipboard's 10 x 5 size but is placed at 0, 0, while a select rectangle
    // of -1 marks that no area of the face was taken.
    EXPECT_EQ(app->float_left, 0);
    EXPECT_EQ(app->float_top, 0);
    EXPECT_EQ(app->float_right, 10);
    EXPECT_EQ(app->float_bottom, 5);
    EXPECT_EQ(app->select_left, -1);
    EXPECT_EQ(app->select_top, -1);
    EXPECT_EQ(app->select_right, -1);
    EXPECT_EQ(app->select_bottom, -1);
    ASSERT_NE(app->float_bitmap, nullptr);
    ASSERT_NE(app->float_background, nullptr);
    EXPECT_NE(app->float_bitmap, app->clipboard) << "the float is a copy";
    EXPECT_EQ(test_pixel(app->float_bitmap, 0, 0), pattern(10, 10));
    // The background holds the face under the float's new place, pattern(0, 0), not the area the
    // copy came from.
    EXPECT_EQ(test_pixel(app->float_background, 0, 0), pattern(0, 0));
    EXPECT_EQ(app->float_target, face());
    EXPECT_EQ(at(0, 0), pattern(0, 0)) << "the face itself changes only when the float is put down";
    EXPECT_EQ(undo_states, 1);
    EXPECT_EQ(app->modified, 1);
}

TEST_F(EditCommands, PasteWithAnEmptyClipboardDoesNothing)
{
    ui_menu_proc_edit_paste(0, app);
    EXPECT_FALSE(app->selection);
    EXPECT_EQ(app->float_bitmap, nullptr);
    EXPECT_EQ(undo_states, 0);
}

// Copy while a pasted picture floats copies that picture (its select
// rectangle is empty: the paste left no hole).
TEST_F(EditCommands, CopyOfAFloatCopiesTheFloatingPicture)
{
    paint_pattern();
    select(0, 0, 4, 3);
    ui_menu_proc_edit_copy(0, app);
    app->selection = false;
    ui_menu_proc_edit_paste(0, app);
    ASSERT_NE(app->float_bitmap, nullptr);
    // Moves only the float rectangle to x 20 to 24; a copy of the face pixels there would give
    // pattern(21, 1) at clipboard (1, 1) instead of pattern(1, 1).
    app->float_left += 20;
    app->float_right += 20;
    ui_menu_proc_edit_copy(0, app);
    ASSERT_NE(app->clipboard, nullptr);
    EXPECT_EQ(al_get_bitmap_width(app->clipboard), 4);
    EXPECT_EQ(al_get_bitmap_height(app->clipboard), 3);
    EXPECT_EQ(test_pixel(app->clipboard, 1, 1), pattern(1, 1));
}

}  // namespace
