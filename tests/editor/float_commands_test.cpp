// Commands that change the picture put a lifted selection down first, so its
// later commit cannot paint the picture from before the command over their
// result.
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/image_commands.h"
#include "editor/screen/canvas.h"
#include "tests/editor/command_fixture.h"

namespace {

class FloatCommands : public CommandTest {
protected:
    // A red pixel at (2, 2) lifted with the selection (0, 0)-(4, 4) and
    // dragged 10 pixels to the right, as the Select tool leaves it.
    void lift_and_drag()
    {
        put(2, 2, color_of(RED));
        app->selection = true;
        app->select_left = 0;
        app->select_top = 0;
        app->select_right = 4;
        app->select_bottom = 4;
        app->float_target = face();
        app->float_background = al_clone_bitmap(face());
        app->float_bitmap = al_create_bitmap(4, 4);
        ALLEGRO_STATE s;
        al_store_state(&s, ALLEGRO_STATE_TARGET_BITMAP);
        al_set_target_bitmap(app->float_bitmap);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        al_put_pixel(2, 2, color_of(RED));
        al_restore_state(&s);
        app->float_left = 10;
        app->float_top = 0;
        app->float_right = 14;
        app->float_bottom = 4;
    }
};

TEST_F(FloatCommands, ImageOperationsPutTheFloatDownFirst)
{
    struct {
        const char *name;
        QVF_MENU_PROC command;
        int x, y;  // where the moved red pixel ends up
    } cases[] = {
        {"mirror", ui_menu_proc_image_mirror, 51, 2},
        {"flip", ui_menu_proc_image_flip, 12, 55},
        {"shift right", ui_menu_proc_image_shift_right, 13, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui_menu_proc_file_new(0, app);
        lift_and_drag();
        c.command(0, app);
        EXPECT_EQ(app->float_bitmap, nullptr);
        EXPECT_FALSE(app->selection);
        EXPECT_EQ(at(c.x, c.y), RED);
        ui_menu_proc_edit_undo(0, app);  // a later commit or step changes nothing back
        EXPECT_EQ(at(12, 2), RED) << "Undo returns to the float put down in its new place";
        EXPECT_EQ(at(2, 2), CLEAR);
    }
}

TEST_F(FloatCommands, LoadImagePutsTheFloatDownFirst)
{
    ALLEGRO_BITMAP *picture = al_create_bitmap(64, 58);
    ALLEGRO_STATE s;
    al_store_state(&s, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(picture);
    al_clear_to_color(color_of(BLUE));
    al_restore_state(&s);
    ASSERT_TRUE(al_save_bitmap(file("blue.png").c_str(), picture));
    al_destroy_bitmap(picture);

    lift_and_drag();
    fake_file_answers.push_back(file("blue.png"));
    ui_menu_proc_image_load(0, app);
    EXPECT_EQ(app->float_bitmap, nullptr);
    app_unselect(app);  // as the next stroke would
    EXPECT_EQ(at(12, 2), BLUE) << "the loaded image is not painted over";
    EXPECT_EQ(at(2, 2), BLUE);
}

TEST_F(FloatCommands, CutTakesTheFloatWhereItWasPut)
{
    lift_and_drag();
    ui_menu_proc_edit_cut(0, app);
    EXPECT_EQ(app->float_bitmap, nullptr);
    ASSERT_NE(app->clipboard, nullptr);
    EXPECT_EQ(al_get_bitmap_width(app->clipboard), 4);
    EXPECT_EQ(test_pixel(app->clipboard, 2, 2), RED);
    EXPECT_EQ(at(12, 2), CLEAR) << "cut from its new place";
    EXPECT_EQ(at(2, 2), CLEAR) << "the hole it left stays";
    EXPECT_EQ(app->modified, 1);
    ui_menu_proc_edit_undo(0, app);
    EXPECT_EQ(at(12, 2), RED);
}

}  // namespace
