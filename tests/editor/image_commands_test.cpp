// The whole-face operations and Load Image.
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/image_commands.h"
#include "tests/editor/command_fixture.h"

namespace {

// Adds nothing to CommandTest; it only groups these tests under their own name.
class ImageCommands : public CommandTest {};

// The face is 64 by 58: mirror maps x to 63 - x (10 to 53), flip maps y to 57 - y (20 to 37), and
// each shift moves one pixel, wrapping at the edges.
TEST_F(ImageCommands, EachOperationMovesAPixelWhereItBelongs)
{
    struct {
        const char *name;
        QVF_MENU_PROC command;
        int x, y;    // painted pixel
        int nx, ny;  // where it ends up
    } cases[] = {
        {"mirror", ui_menu_proc_image_mirror, 10, 20, 53, 20},
        {"flip", ui_menu_proc_image_flip, 10, 20, 10, 37},
        {"shift up", ui_menu_proc_image_shift_up, 10, 20, 10, 19},
        {"shift up wraps", ui_menu_proc_image_shift_up, 10, 0, 10, 57},
        {"shift down", ui_menu_proc_image_shift_down, 10, 20, 10, 21},
        {"shift down wraps", ui_menu_proc_image_shift_down, 10, 57, 10, 0},
        {"shift left", ui_menu_proc_image_shift_left, 10, 20, 9, 20},
        {"shift left wraps", ui_menu_proc_image_shift_left, 0, 20, 63, 20},
        {"shift right", ui_menu_proc_image_shift_right, 10, 20, 11, 20},
        {"shift right wraps", ui_menu_proc_image_shift_right, 63, 20, 0, 20},
        // A quarter turn about (32, 29): clockwise (x, y) -> (60 - y, x - 3).
        {"turn clockwise", ui_menu_proc_image_turn_cw, 10, 20, 40, 7},
        {"turn counter-clockwise", ui_menu_proc_image_turn_ccw, 40, 7, 10, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new face before each case clears the previous case's pixel and gives an undo count of
        // zero.
        ui_menu_proc_file_new(0, app);
        put(c.x, c.y, color_of(RED));
        // Cleared first, so the check below shows that the command itself asked for the menus to
        // be refreshed.
        qvf_refresh_menus_needed = false;
        c.command(0, app);
        EXPECT_EQ(at(c.nx, c.ny), RED);
        int red = 0;
        for (int y = 0; y < 58; y++)
            for (int x = 0; x < 64; x++)
                red += at(x, y) == RED;
        EXPECT_EQ(red, 1) << "one pixel moved, nothing else drawn";
        EXPECT_EQ(undo_states, 1) << "each operation can be undone";
        EXPECT_EQ(app->modified, 1);
        EXPECT_TRUE(qvf_refresh_menus_needed);
        app->modified = 0;
    }
}

// Turned, the 64-wide, 58-high picture becomes 58 wide and 64 high; centred, it leaves (64 - 58) /
// 2 = 3 clear columns on each side: 0 to 2 and 61 to 63 are clear, 3 to 60 green. Every third row
// is sampled.
TEST_F(ImageCommands, ATurnKeepsA58By64PictureCentredOnTheFace)
{
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++)
            put(x, y, color_of(GREEN));
    ui_menu_proc_image_turn_cw(0, app);
    for (int y = 0; y < 58; y += 3) {
        for (int x : {0, 2, 61, 63})
            EXPECT_EQ(at(x, y), CLEAR) << x << "," << y;
        for (int x : {3, 30, 60})
            EXPECT_EQ(at(x, y), GREEN) << x << "," << y;
    }
}

TEST_F(ImageCommands, ShiftLeftFourTimesMovesTheLeftColumnsToTheRightEdgeInOrder)
{
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 58; y++)
            put(x, y, al_map_rgba(x * 3, 50, 60, 255));
    for (int i = 0; i < 4; i++)
        ui_menu_proc_image_shift_left(0, app);
    for (int x = 0; x < 64; x++) {
        // After four left shifts, column x holds what was in column x + 4, wrapping: column 60
        // holds column 0's value 0, and column 63 holds column 3's value 9.
        const int from = (x + 4) % 64;
        EXPECT_EQ(at(x, 31), (TestRGBA{static_cast<unsigned char>(from * 3), 50, 60, 255})) << "column " << x;
    }
    // Each shift is its own undoable step.
    EXPECT_EQ(undo_states, 4);
}

TEST_F(ImageCommands, OperationsWorkOnTheCurrentFaceOnly)
{
    // Face 3 is current; face 1 gets a pixel at the same spot to show that the mirror leaves other
    // faces alone.
    app->current_face = 3;
    put(0, 0, color_of(RED), 3);
    put(0, 0, color_of(BLUE), 1);
    ui_menu_proc_image_mirror(0, app);
    EXPECT_EQ(at(63, 0, 3), RED);
    EXPECT_EQ(at(0, 0, 1), BLUE);
}

// 128 x 116 in 2 x 2 blocks of one colour each: scaled to 64 x 58 without
// filtering, every face pixel is exactly its block's colour.
TEST_F(ImageCommands, LoadImageScalesThePictureOntoTheFaceUnfiltered)
{
    ALLEGRO_BITMAP *picture = al_create_bitmap(128, 116);
    ASSERT_NE(picture, nullptr);
    ALLEGRO_STATE s;
    // The target is stored and restored, so drawing into the picture leaves the fixture's target
    // as it was.
    al_store_state(&s, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(picture);
    for (int y = 0; y < 116; y++)
        for (int x = 0; x < 128; x++)
            al_put_pixel(x, y, al_map_rgba((x / 2) * 4, (y / 2) * 4, ((x / 2 + y / 2) % 2) * 255, 255));
    al_restore_state(&s);
    // Load Image reads from disk, so the picture is saved as a PNG for the fake dialog to return.
    ASSERT_TRUE(al_save_bitmap(file("picture.png").c_str(), picture));
    al_destroy_bitmap(picture);

    // A red pixel on face 0 before loading lets undo show that the face before the load comes
    // back.
    put(0, 0, color_of(RED), 0);
    // An earlier image path, to check that the dialog opens on it.
    app->image_path = al_create_path(file("earlier.png").c_str());
    // The queued answer is what the fake file dialog returns as the user's choice.
    fake_file_answers.push_back(file("picture.png"));
    ui_menu_proc_image_load(0, app);

    ASSERT_EQ(fake_file_dialogs.size(), 1u);
    EXPECT_EQ(fake_file_dialogs[0].title, "Load Image");
    // Images in any case, nothing else.
    EXPECT_EQ(fake_names_shown(fake_file_dialogs[0].patterns,
                               "face.png FACE.PNG old.pcx OLD.PCX Old.Pcx x.bmp X.BMP bob.pda notes.txt x.bmp.gz"),
              "face.png FACE.PNG old.pcx OLD.PCX Old.Pcx x.bmp X.BMP");
    EXPECT_EQ(fake_file_dialogs[0].mode, ALLEGRO_FILECHOOSER_FILE_MUST_EXIST);
    EXPECT_EQ(fake_file_dialogs[0].initial, file("earlier.png"));
    // The chosen file is kept both in the application and in the configuration for the next
    // dialog.
    EXPECT_STREQ(al_path_cstr(app->image_path, '/'), file("picture.png").c_str());
    EXPECT_STREQ(al_get_config_value(qvf_config, "UI", "last_open_image_path"), file("picture.png").c_str());
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++)
            ASSERT_EQ(at(x, y), (TestRGBA{static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                                          static_cast<unsigned char>(((x + y) % 2) * 255), 255}))
                << x << "," << y;
    // The load is a single undoable step; undoing it brings back the red pixel painted before.
    EXPECT_EQ(undo_states, 1);
    ui_menu_proc_edit_undo(0, app);
    EXPECT_EQ(at(0, 0), RED);
}

TEST_F(ImageCommands, LoadImageThatIsCancelledOrDoesNotLoadChangesNothing)
{
    put(0, 0, color_of(RED));
    // No answer is queued, so the dialog is cancelled and no path is stored.
    ui_menu_proc_image_load(0, app);  // cancelled
    EXPECT_EQ(app->image_path, nullptr);
    // A file that has an image name but holds text, so the choice succeeds but decoding fails.
    ASSERT_TRUE(test_write_file(file("junk.png"), "junk"));
    fake_file_answers.push_back(file("junk.png"));
    ui_menu_proc_image_load(0, app);
    EXPECT_NE(app->image_path, nullptr) << "the choice is remembered";
    EXPECT_EQ(at(0, 0), RED);
    // The face keeps its red pixel and nothing can be undone.
    EXPECT_EQ(undo_states, 0) << "no snapshot for an image that did not load";
}

}  // namespace
