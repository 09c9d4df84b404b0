// The canvas as a view of faces of every size (scrolled with the wheel,
// previews in their place), presses that start away from the canvas, the
// selection's keys and the colours of the first start, on memory bitmaps.
#include "editor/app_state.h"
#include "editor/commands/edit_commands.h"
#include "editor/screen/canvas.h"
#include "editor/screen/input.h"
#include "editor/screen/layout.h"
#include "editor/screen/screen.h"
#include "editor/start/config.h"
#include "editor_state.h"
#include "qvf/qvf_fixtures.h"
#include "qvgui/qvgui.h"
#include "tests/editor/avatar_files.h"

#include <string>

namespace {

const TestRGBA light{204, 204, 204, 255}, dark{153, 153, 153, 255}, black{0, 0, 0, 255};
const TestRGBA beyond{40, 40, 48, 255};

class CanvasView : public EditorState {
protected:
    std::string dir;

    void SetUp() override
    {
        EditorState::SetUp();
        dir = test_make_temp_dir("canvas-view");
    }

    // Opens an avatar image of image_w x image_h made by avatar_write_image.
    void open_image(int image_w, int image_h)
    {
        const std::string path = dir + "/avatar" + std::to_string(image_w) + "x" + std::to_string(image_h) + ".png";
        ASSERT_TRUE(avatar_write_image(path, image_w, image_h));
        pello_destroy_avatar(app.avatar);
        app.avatar = pello_load_avatar(path.c_str(), nullptr);
        ASSERT_NE(app.avatar, nullptr);
        app.current_face = 0;
        tick();
    }

    // The wheel turned by `notches` (up positive), with Shift held or not,
    // as the window's event.
    void wheel(int notches, bool shift)
    {
        qvf_key[ALLEGRO_KEY_LSHIFT] = shift;
        ALLEGRO_EVENT event;
        memset(&event, 0, sizeof event);
        event.type = ALLEGRO_EVENT_MOUSE_AXES;
        event.mouse.x = qvf_mouse_x;
        event.mouse.y = qvf_mouse_y;
        event.mouse.z = qvf_mouse_z + notches;
        event.mouse.dz = notches;
        app_event_handler(&event, &app);
        qvf_key[ALLEGRO_KEY_LSHIFT] = false;
        tick();
    }

    TestRGBA face_color(int x, int y) const { return test_rgba8(avatar_test_color(0, x, y)); }
};

// The preview row, its labels' row and the magnifier stay where they are for
// a 64 x 58 face whatever the size of the faces; a face smaller than the
// canvas shows at its own size with the rest marked, a larger one fills the
// canvas from the view's corner and its preview is made to fit.
TEST_F(CanvasView, FacesOfEverySizeKeepThePreviewsInPlace)
{
    struct Case {
        int image_w, image_h; // four faces side by side
    } cases[] = {{256, 58}, {256, 30}, {128, 58}, {64, 16}, {2048, 464}, {512, 58}};
    const int row = T + 5 * 58 + 14; // the previews' top, as for 64 x 58
    for (const Case &c : cases) {
        const int fw = c.image_w / 4, fh = c.image_h;
        SCOPED_TRACE("faces of " + std::to_string(fw) + " x " + std::to_string(fh));
        ASSERT_NO_FATAL_FAILURE(open_image(c.image_w, c.image_h));
        TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
        app_render(&app);
        const int vw = std::min(fw, 64), vh = std::min(fh, 58);
        // The face's pixels on the canvas, enlarged five times.
        EXPECT_EQ(screen.at(2, T + 2), face_color(0, 0));
        EXPECT_EQ(screen.at(5 * vw - 5, T + 5 * vh - 5), face_color(vw - 1, vh - 1));
        // Beyond a smaller face: the marked area, no checkerboard, no face.
        if (vw < 64) {
            EXPECT_EQ(screen.at(5 * vw + 1, T), beyond);
        }
        if (vh < 58) {
            EXPECT_EQ(screen.at(1, T + 5 * vh + 3), beyond);
        }
        EXPECT_EQ(screen.at(0, row - 1), black) << "nothing between the canvas and the previews";
        // Normal's preview: its top row in the row of previews, centred in
        // the first slot (40 is the slot's middle); no taller than 58.
        const float scale = std::min({1.0f, 64.0f / fw, 58.0f / fh});
        const int pw = static_cast<int>(fw * scale), ph = static_cast<int>(fh * scale);
        EXPECT_EQ(screen.at(40 - pw / 2 + 1, row).a, 255);
        EXPECT_FALSE(screen.at(40 - pw / 2 + 1, row) == test_rgba8(al_map_rgb(0, 64, 0)))
            << "the face, not the slot's highlight";
        EXPECT_EQ(screen.at(40, row + ph + 1), test_rgba8(al_map_rgb(0, 64, 0))) << "the preview ends there";
        EXPECT_EQ(screen.at(40, row + 58 + 2), test_rgba8(al_map_rgb(0, 64, 0)))
            << "no preview reaches the labels";
        EXPECT_EQ(screen.at(367, 390), black) << "the magnifier's square in its place";
        EXPECT_EQ(screen.at(368, 390), (TestRGBA{255, 255, 255, 255}));
    }
}

// The wheel scrolls a face larger than the canvas, Shift + wheel across,
// within the face; a stroke, the canvas and the magnifier then follow the
// view, and a dot drawn at the bottom right lands at the face's corner.
TEST_F(CanvasView, TheWheelScrollsALargeFaceAndDrawingFollows)
{
    ASSERT_NO_FATAL_FAILURE(open_image(2048, 464)); // faces of 512 x 464
    point_at(10, 10);
    wheel(-3, false);
    EXPECT_EQ(app.view_x, 0);
    EXPECT_EQ(app.view_y, 48) << "three notches down";
    wheel(-2, true);
    EXPECT_EQ(app.view_x, 32) << "two notches right";
    wheel(-1000, false);
    wheel(-1000, true);
    EXPECT_EQ(app.view_x, 512 - 64) << "no further than the face";
    EXPECT_EQ(app.view_y, 464 - 58);

    // The canvas and the magnifier show the view.
    point_at(5, 5);
    tick();
    {
        TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
        app_render(&app);
        EXPECT_EQ(screen.at(2, T + 2), face_color(448, 406));
        EXPECT_EQ(screen.at(27, T + 27), face_color(453, 411));
        EXPECT_EQ(screen.at(374, 389), face_color(453, 411)) << "the magnifier's centre";
    }

    app.current_tool = APP_TOOL_PENCIL;
    app.left_color = test_rgba(255, 0, 0);
    drag(TEST_LEFT, 63, 57, 63, 57);
    EXPECT_EQ(test_pixel(face(), 511, 463), (TestRGBA{255, 0, 0, 255}));
    EXPECT_EQ(test_pixel(face(), 63, 57), face_color(63, 57)) << "not at the canvas's own corner";

    // A selection is made in the face's pixels and lifted from there.
    app.current_tool = APP_TOOL_SELECT;
    drag(TEST_LEFT, 60, 50, 64, 58);
    ASSERT_TRUE(app.selection);
    EXPECT_EQ(app.select_left, 508);
    EXPECT_EQ(app.select_top, 456);
    EXPECT_EQ(app.select_right, 512) << "no further than the face";
    EXPECT_EQ(app.select_bottom, 464);

    wheel(1000, false);
    wheel(1000, true);
    EXPECT_EQ(app.view_x, 0);
    EXPECT_EQ(app.view_y, 0);
}

// A face that fits the canvas does not scroll; the wheel does nothing while
// a dialog-less editor has no avatar either.
TEST_F(CanvasView, FacesThatFitDoNotScroll)
{
    for (int image_w : {256, 128}) {
        ASSERT_NO_FATAL_FAILURE(open_image(image_w, 58));
        wheel(-3, false);
        wheel(-3, true);
        EXPECT_EQ(app.view_x, 0);
        EXPECT_EQ(app.view_y, 0);
    }
    pello_destroy_avatar(app.avatar);
    app.avatar = nullptr;
    wheel(-3, false);
    EXPECT_EQ(app.view_y, 0);
}

// A press that starts away from the canvas (palette, tool strip, previews,
// beside a small face) draws nothing when the pointer is then taken onto the
// canvas with the button held, and makes no undo step; the next press on
// the canvas draws.
TEST_F(CanvasView, PressesFromOutsideTheCanvasNeverDraw)
{
    struct Start {
        const char *where;
        int x, y;
    } starts[] = {{"palette", 340, T + 100}, {"tool strip", 50, 10}, {"previews", 40, 360},
                  {"magnifier", 370, 390}};
    app.current_tool = APP_TOOL_PENCIL;
    for (const Start &s : starts) {
        SCOPED_TRACE(s.where);
        undo_reset(&app);
        app.current_tool = APP_TOOL_PENCIL;
        app.left_color = test_rgba(255, 0, 0);
        qvf_mouse_x = s.x;
        qvf_mouse_y = s.y;
        qvf_mouse_button[0] = true;
        tick();
        for (int step = 0; step < 3; step++) {
            point_at(10 + step, 10);
            tick();
        }
        qvf_mouse_button[0] = false;
        tick();
        EXPECT_EQ(test_painted(face()), 0);
        EXPECT_EQ(undo_states, 0);
        EXPECT_EQ(app.mode, APP_MODE_UI);
    }
    app.current_tool = APP_TOOL_PENCIL;
    drag(TEST_LEFT, 10, 10, 10, 10);
    EXPECT_EQ(test_pixel(face(), 10, 10), (TestRGBA{255, 0, 0, 255})) << "the next press on the canvas draws";

    // Beside a face smaller than the canvas.
    ASSERT_NO_FATAL_FAILURE(open_image(128, 29));
    undo_reset(&app);
    app.current_tool = APP_TOOL_PENCIL;
    drag(TEST_LEFT, {{40, 5}, {20, 5}, {10, 5}});
    EXPECT_EQ(test_pixel(face(), 10, 5), face_color(10, 5));
    EXPECT_EQ(undo_states, 0);
}

class SelectionKeys : public EditorState {
protected:
    void SetUp() override
    {
        EditorState::SetUp();
        test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 255));
        test_fill(face(), 10, 10, 10, 10, test_rgba(255, 0, 0));
        undo_reset(&app);
    }
    void select(int x0, int y0, int x1, int y1)
    {
        app.current_tool = APP_TOOL_SELECT;
        drag(TEST_LEFT, x0, y0, x1, y1);
        ASSERT_TRUE(app.selection);
    }
    void key(int k)
    {
        qvf_key[k] = true;
        tick();
        EXPECT_FALSE(qvf_key[k]) << "the key was taken";
    }
};

// Delete clears the selected pixels to transparent as one undo step;
// Escape drops the selection without a change; without a selection neither
// does anything.
TEST_F(SelectionKeys, DeleteClearsTheSelectionEscapeDropsIt)
{
    const std::string before = test_pixels(face());
    key(ALLEGRO_KEY_DELETE);
    EXPECT_EQ(test_pixels(face()), before) << "no selection: nothing cleared";
    EXPECT_EQ(undo_states, 0);

    select(12, 12, 16, 15);
    key(ALLEGRO_KEY_ESCAPE);
    EXPECT_FALSE(app.selection);
    EXPECT_EQ(test_pixels(face()), before);
    EXPECT_EQ(undo_states, 0);

    select(12, 12, 16, 15);
    key(ALLEGRO_KEY_DELETE);
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++) {
            const bool selected = x >= 12 && x < 16 && y >= 12 && y < 15;
            const bool red = x >= 10 && x < 20 && y >= 10 && y < 20;
            const TestRGBA want = selected ? TestRGBA{0, 0, 0, 0} : red ? TestRGBA{255, 0, 0, 255} : TestRGBA{0, 0, 255, 255};
            EXPECT_EQ(test_pixel(face(), x, y), want) << x << "," << y;
        }
    EXPECT_EQ(undo_states, 1) << "one undo step";
    undo_restore(&app);
    EXPECT_EQ(test_pixels(face()), before) << "undone whole";
}

// With a floating selection dragged away: Escape puts it down where it is;
// Delete removes the lifted pixels, and Undo brings back the picture as it
// was before the lift.
TEST_F(SelectionKeys, EscapePutsAFloatDownDeleteRemovesIt)
{
    const std::string before = test_pixels(face());
    for (int k : {ALLEGRO_KEY_ESCAPE, ALLEGRO_KEY_DELETE}) {
        SCOPED_TRACE(k == ALLEGRO_KEY_ESCAPE ? "Escape" : "Delete");
        select(10, 10, 20, 20);
        app.current_tool = APP_TOOL_PENCIL;
        drag(TEST_LEFT, 12, 12, 32, 12); // lifts the float and moves it 20 right
        ASSERT_NE(app.float_bitmap, nullptr);
        key(k);
        EXPECT_EQ(app.float_bitmap, nullptr);
        EXPECT_EQ(test_pixel(face(), 12, 12), (TestRGBA{0, 0, 0, 0})) << "the hole it was lifted from";
        if (k == ALLEGRO_KEY_ESCAPE) {
            EXPECT_FALSE(app.selection);
            EXPECT_EQ(test_pixel(face(), 32, 12), (TestRGBA{255, 0, 0, 255})) << "put down where it was taken";
        } else {
            EXPECT_EQ(test_pixel(face(), 32, 12), (TestRGBA{0, 0, 0, 0})) << "deleted";
            EXPECT_EQ(test_pixel(face(), 40, 12), (TestRGBA{0, 0, 255, 255})) << "nothing beyond it";
        }
        while (undo_states > 0)
            undo_restore(&app);
        EXPECT_EQ(test_pixels(face()), before);
        app_unselect(&app);
    }
}

// Escape that closes a dialog is the dialog's: held on after the dialog is
// gone, it leaves the selection alone.
TEST_F(SelectionKeys, EscapeForADialogKeepsTheSelection)
{
    static const bool toolkit = (qvgui_init(), true);
    (void)toolkit;
    select(12, 12, 16, 15);
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    ASSERT_NE(dialog, nullptr);
    qvgui_dialog_add_element(dialog, nullptr, qvgui_box_proc, 0, 0, 40, 20, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(qvgui_show_dialog(dialog, nullptr, 0, &app));
    qvf_key[ALLEGRO_KEY_ESCAPE] = true;
    tick(); // the dialog's tick
    qvgui_close_dialog(dialog);
    ASSERT_EQ(qvgui_get_active_dialogs(), 0);
    tick();
    EXPECT_TRUE(app.selection);
    qvgui_destroy_dialog(dialog);
}

// The colours of the first start: the left button opaque black, the right
// one transparent; colours kept in the settings win, and what is no colour
// there leaves the first start's.
TEST(StartColors, FirstStartDrawsBlackKeptColoursWin)
{
    ALLEGRO_CONFIG *saved = qvf_config;
    qvf_config = al_create_config();
    struct Case {
        const char *left, *right; // null: not in the settings
        TestRGBA want_left, want_right;
    } cases[] = {
        {nullptr, nullptr, {0, 0, 0, 255}, {0, 0, 0, 0}},
        {"7b2d4380", "ffffffff", {0x7b, 0x2d, 0x43, 0x80}, {255, 255, 255, 255}},
        {"00000000", "12345678", {0, 0, 0, 0}, {0x12, 0x34, 0x56, 0x78}},
        {"#7b2d43", "zz000000", {0, 0, 0, 255}, {0, 0, 0, 0}},
        {"7b2d43", "7b2d4380ff", {0, 0, 0, 255}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.left ? c.left : "none") + " / " + (c.right ? c.right : "none"));
        al_remove_config_key(qvf_config, "UI", "left_color");
        al_remove_config_key(qvf_config, "UI", "right_color");
        if (c.left)
            al_set_config_value(qvf_config, "UI", "left_color", c.left);
        if (c.right)
            al_set_config_value(qvf_config, "UI", "right_color", c.right);
        APP_STATE app{};
        ui_load_config(&app);
        EXPECT_EQ(test_rgba8(app.left_color), c.want_left);
        EXPECT_EQ(test_rgba8(app.right_color), c.want_right);
        // Kept as they were read, and read back the same.
        ui_save_config(&app);
        APP_STATE again{};
        ui_load_config(&again);
        EXPECT_EQ(test_rgba8(again.left_color), c.want_left);
        EXPECT_EQ(test_rgba8(again.right_color), c.want_right);
    }
    al_destroy_config(qvf_config);
    qvf_config = saved;
}

} // namespace
