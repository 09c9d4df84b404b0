// Avatars whose faces are not 64 x 58: the tools never reach past the face
// being edited, and the whole-face operations work on the whole face.
#include "editor/app_state.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/image_commands.h"
#include "editor/screen/canvas.h"
#include "editor_state.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/command_fixture.h"

#include <string>

namespace {

// Loads a PNG avatar of four faces of w x h, each pixel avatar_test_color.
PELLO_AVATAR *load_test_avatar(const std::string &dir, int w, int h)
{
    const std::string path = dir + "/faces" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    if (!avatar_write_image(path, 4 * w, h))
        return nullptr;
    return pello_load_avatar(path.c_str(), nullptr);
}

// The faces other than `kept` that no longer hold their test colours, named.
std::string changed_faces(const PELLO_AVATAR *avatar, int kept, int w, int h)
{
    std::string changed;
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        if (i == kept)
            continue;
        ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(avatar, i);
        bool same = face != nullptr;
        for (int y = 0; y < h && same; y++)
            for (int x = 0; x < w && same; x++)
                same = test_pixel(face, x, y) == test_rgba8(avatar_test_color(i, x, y));
        if (!same)
            changed += std::to_string(i) + " ";
    }
    return changed;
}

class SmallFaces : public EditorState {
protected:
    std::string dir;

    void SetUp() override
    {
        EditorState::SetUp();
        if (HasFatalFailure())
            return;
        dir = test_make_temp_dir("small-faces");
    }

    void reload(int w, int h)
    {
        pello_destroy_avatar(app.avatar);
        app.avatar = load_test_avatar(dir, w, h);
        ASSERT_NE(app.avatar, nullptr);
        ASSERT_EQ(al_get_bitmap_width(face(0)), w);
    }
};

// Every tool, pressed and dragged inside and beyond a 32 x 29 face (the
// canvas stays 64 x 58), on each face: the other faces keep every pixel.
TEST_F(SmallFaces, NoToolChangesAPixelOutsideTheFaceBeingEdited)
{
    app.left_color = test_rgba(255, 0, 0);
    app.right_color = test_rgba(0, 0, 0, 0);
    for (int current = 0; current < PELLO_AVATAR_FACES; current++) {
        for (int tool = 0; tool < APP_TOOL_COUNT; tool++) {
            SCOPED_TRACE("face " + std::to_string(current) + ", tool " + std::to_string(tool));
            reload(32, 29);
            app.current_face = current;
            app.current_tool = tool;
            drag(TEST_LEFT, 40, 5, 40, 5);
            drag(TEST_LEFT, {{5, 5}, {40, 20}, {50, 40}});
            drag(TEST_RIGHT, 31, 28, 63, 57);
            drag(TEST_LEFT, {{40, 40}, {20, 10}, {10, 50}});
            if (tool == APP_TOOL_SELECT) {
                // A selection of the face's lower right, lifted and dragged
                // over the canvas beyond the face, then put down there.
                drag(TEST_LEFT, 16, 14, 32, 29);
                drag(TEST_LEFT, {{20, 20}, {40, 30}, {55, 50}});
                app_unselect(&app);
            }
            EXPECT_EQ(changed_faces(app.avatar, current, 32, 29), "");
        }
    }
}

// The pixel of the report: a Pencil click at canvas pixel (40, 5) of the
// Normal face changes nothing at all, (8, 5) of Happy included.
TEST_F(SmallFaces, APencilClickBesideTheFaceDrawsNothing)
{
    reload(32, 29);
    app.left_color = test_rgba(255, 0, 0);
    app.current_tool = APP_TOOL_PENCIL;
    drag(TEST_LEFT, 40, 5, 40, 5);
    EXPECT_EQ(test_pixel(face(1), 8, 5), test_rgba8(avatar_test_color(1, 8, 5)));
    EXPECT_EQ(changed_faces(app.avatar, -1, 32, 29), "");
    drag(TEST_LEFT, 31, 5, 31, 5);
    EXPECT_EQ(test_pixel(face(0), 31, 5), (TestRGBA{255, 0, 0, 255})) << "the face's last column is drawn";
}

class FaceSizeCommands : public CommandTest {
protected:
    // Opens a PNG avatar of four w x h faces whose pixels vary in every
    // channel, alpha included.
    void open(int w, int h)
    {
        const std::string path = file("faces" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        ASSERT_TRUE(avatar_write_png(path, 4 * w, h, 0, [w](int x, int y) {
            return al_map_rgba(static_cast<unsigned char>(x * 7 + y), static_cast<unsigned char>(x / w * 60 + y),
                               static_cast<unsigned char>(x * 3 + y * 5), static_cast<unsigned char>(x + y * 9 + 1));
        }));
        ASSERT_TRUE(ui_open_avatar_file(app, path.c_str()));
        ASSERT_EQ(al_get_bitmap_width(face(0)), w);
        ASSERT_EQ(al_get_bitmap_height(face(0)), h);
    }

    std::vector<TestRGBA> pixels(int face_index)
    {
        ALLEGRO_BITMAP *b = face(face_index);
        std::vector<TestRGBA> all;
        for (int y = 0; y < al_get_bitmap_height(b); y++)
            for (int x = 0; x < al_get_bitmap_width(b); x++)
                all.push_back(test_pixel(b, x, y));
        return all;
    }
};

// A face larger than the canvas, one the canvas's size, one smaller, one of
// odd width: a pixel goes where the operation takes it on the face's own
// size, and a face comes back byte for byte after Mirror twice and Flip
// twice, four turns of a square face, and a shift each way.
TEST_F(FaceSizeCommands, OperationsWorkOnTheWholeFaceOfAnySize)
{
    struct {
        int w, h;
    } sizes[] = {{128, 116}, {64, 58}, {32, 29}, {33, 20}, {100, 100}};
    for (const auto &size : sizes) {
        const int w = size.w, h = size.h;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open(w, h);
        app->current_face = 2;
        const std::vector<TestRGBA> original = pixels(2), others[] = {pixels(0), pixels(1), pixels(3)};
        const TestRGBA p = at(10, 7);

        ui_menu_proc_image_mirror(0, app);
        EXPECT_EQ(at(w - 11, 7), p) << "mirror";
        EXPECT_EQ(at(0, h - 1), original[(h - 1) * w + w - 1]) << "mirror: the far corner comes over";
        ui_menu_proc_image_mirror(0, app);
        EXPECT_TRUE(pixels(2) == original) << "mirror twice";

        ui_menu_proc_image_flip(0, app);
        EXPECT_EQ(at(10, h - 8), p) << "flip";
        ui_menu_proc_image_flip(0, app);
        EXPECT_TRUE(pixels(2) == original) << "flip twice";

        ui_menu_proc_image_shift_left(0, app);
        EXPECT_EQ(at(9, 7), p) << "shift left";
        EXPECT_EQ(at(w - 1, 7), original[7 * w]) << "the first column wraps to the last";
        ui_menu_proc_image_shift_right(0, app);
        ui_menu_proc_image_shift_up(0, app);
        EXPECT_EQ(at(10, 6), p) << "shift up";
        EXPECT_EQ(at(10, h - 1), original[10]) << "the first row wraps to the last";
        ui_menu_proc_image_shift_down(0, app);
        EXPECT_TRUE(pixels(2) == original) << "a shift each way";

        // A quarter turn about (w / 2, h / 2), clockwise:
        // (x, y) -> (cx + cy - 1 - y, x - cx + cy).
        const int cx = w / 2, cy = h / 2;
        ui_menu_proc_image_turn_cw(0, app);
        const int tx = cx + cy - 1 - 7, ty = 10 - cx + cy;
        if (tx >= 0 && tx < w && ty >= 0 && ty < h) {
            EXPECT_EQ(at(tx, ty), p) << "turn clockwise";
        }
        if (w == h) {
            for (int i = 0; i < 3; i++)
                ui_menu_proc_image_turn_cw(0, app);
            EXPECT_TRUE(pixels(2) == original) << "four turns of a square face";
            ui_menu_proc_image_turn_ccw(0, app);
            ui_menu_proc_image_turn_cw(0, app);
            EXPECT_TRUE(pixels(2) == original) << "a turn each way of a square face";
        }
        EXPECT_TRUE(pixels(0) == others[0] && pixels(1) == others[1] && pixels(3) == others[2])
            << "the other faces keep every pixel";
    }
}

} // namespace
