// The editor screen drawn on a memory bitmap the size of the virtual screen
// and on a real window, and the window title.
#include "editor/screen/screen.h"
#include "editor_state.h"
#include "qvf/font.h"
#include "qvf/present.h"
#include "qvf/qvf_fixtures.h"
#include "qvf/view.h"

#include <math.h>

namespace {

const TestRGBA light{204, 204, 204, 255}, dark{153, 153, 153, 255}, black{0, 0, 0, 255},
    white{255, 255, 255, 255}, red{255, 0, 0, 255};

using Screen = EditorState;

TEST_F(Screen, WithoutAnAvatarOnlyTheFrameIsDrawn)
{
    pello_destroy_avatar(app.avatar);
    app.avatar = nullptr;
    app.current_tool = 4;
    TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
    app_render(&app);
    EXPECT_EQ(screen.at(0, T), light) << "checkerboard under the canvas";
    EXPECT_EQ(screen.at(5, T), dark);
    EXPECT_EQ(screen.at(319, T + 289), light);
    EXPECT_EQ(screen.at(0, T + 290), black) << "nothing below the canvas";
    EXPECT_EQ(screen.at(40, 360), black) << "no previews, no highlight";
    EXPECT_EQ(screen.at(375, 390), black) << "no magnifier";
    EXPECT_EQ(screen.at(10, 10), (TestRGBA{44, 40, 48, 255})) << "the strip of the current tool";
    EXPECT_EQ(screen.at(323, 64), (TestRGBA{255, 0, 255, 255})) << "the palette";
    EXPECT_EQ(screen.at(321, T + 1), (TestRGBA{56, 60, 72, 255})) << "the palette frame";
}

TEST_F(Screen, CanvasPreviewsSwatchesAndMagnifier)
{
    test_fill(face(0), 0, 0, 1, 1, test_rgba(255, 0, 0));
    test_fill(face(1), 0, 0, 64, 58, test_rgba(0, 0, 255));
    app.left_color = test_rgba(255, 0, 0);
    point_at(0, 0);
    tick();
    TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
    app_render(&app);

    // The canvas, five times enlarged at (0, T), over the checkerboard.
    EXPECT_EQ(screen.at(0, T), red);
    EXPECT_EQ(screen.at(4, T + 4), red);
    EXPECT_EQ(screen.at(5, T), dark);
    EXPECT_EQ(screen.at(4, T + 5), dark);
    // Previews at y = T + 5F + 14, centred in slots of 80: face 0 from x 8,
    // face 1 from x 88; the highlight under slot 0 only.
    const int row = T + 5 * 58 + 14;
    EXPECT_EQ(screen.at(8, row), red);
    EXPECT_EQ(screen.at(9, row), test_rgba8(al_map_rgb(0, 64, 0)));
    EXPECT_EQ(screen.at(7, row), test_rgba8(al_map_rgb(0, 64, 0)));
    EXPECT_EQ(screen.at(0, row - 1), black);
    EXPECT_EQ(screen.at(88, row), (TestRGBA{0, 0, 255, 255}));
    EXPECT_EQ(screen.at(87, row), black);
    EXPECT_EQ(screen.at(88 + 63, row + 57), (TestRGBA{0, 0, 255, 255}));
    EXPECT_EQ(screen.at(88 + 64, row), black);
    // Swatches: left red, right and hover transparent over checkerboard.
    EXPECT_EQ(screen.at(323, T + 3), red);
    EXPECT_EQ(screen.at(352, T + 28), red);
    EXPECT_EQ(screen.at(357, T + 3), light);
    EXPECT_EQ(screen.at(360, T + 8), dark);
    EXPECT_EQ(screen.at(323, T + 291), light);
    // The magnifier puts canvas pixel (0, 0) in the square at (367, 382),
    // checkerboard to its upper left.
    EXPECT_EQ(screen.at(374, 389), red);
    EXPECT_EQ(screen.at(367, 390), black);
    EXPECT_EQ(screen.at(368, 390), white);
    EXPECT_EQ(screen.at(382, 390), black);
    EXPECT_EQ(screen.at(343, 358), light);
    EXPECT_EQ(screen.at(366, 381), light);
    EXPECT_EQ(screen.at(348, 358), dark);
    EXPECT_EQ(screen.at(384, 389), light) << "canvas pixel (1, 0) is transparent";
}

TEST_F(Screen, SelectionOutline)
{
    app.selection = true;
    app.float_left = app.float_top = 10;
    app.float_right = app.float_bottom = 20;
    TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
    app_render(&app);
    const int mid = T + 75;
    EXPECT_EQ(screen.at(49, mid), light);
    EXPECT_EQ(screen.at(50, mid), black);
    EXPECT_EQ(screen.at(51, mid), white);
    EXPECT_FALSE(screen.at(52, mid) == white);
    EXPECT_EQ(screen.at(98, mid), white);
    EXPECT_EQ(screen.at(99, mid), black);
    EXPECT_EQ(screen.at(100, mid), dark);
    EXPECT_EQ(screen.at(75, T + 50), black);
    EXPECT_EQ(screen.at(75, T + 51), white);
    EXPECT_EQ(screen.at(75, T + 99), black);
    EXPECT_EQ(screen.at(75, T + 100), dark);
}

TEST_F(Screen, SelectionOutlineIsClippedToTheCanvas)
{
    app.selection = true;
    app.float_left = 60;
    app.float_top = 50;
    app.float_right = 70;
    app.float_bottom = 62;
    TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
    app_render(&app);
    EXPECT_EQ(screen.at(300, T + 250), black) << "left edge";
    EXPECT_EQ(screen.at(320, T + 270), (TestRGBA{56, 60, 72, 255})) << "not over the palette frame";
    EXPECT_EQ(screen.at(310, T + 290), black) << "nothing below the canvas";
}

// The face being edited previews the canvas, strokes in progress included;
// the other faces change only when a stroke is committed.
TEST_F(Screen, CurrentFacePreviewsTheStrokeInProgress)
{
    app.current_face = 1;
    app.current_tool = APP_TOOL_FILLED_RECTANGLE;
    app.left_color = test_rgba(255, 0, 0);
    point_at(0, 0);
    qvf_mouse_button[0] = true;
    tick();
    point_at(63, 57);
    tick();
    {
        TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
        app_render(&app);
        EXPECT_EQ(screen.at(88 + 30, T + 5 * 58 + 14 + 30), red);
        EXPECT_EQ(screen.at(8 + 30, T + 5 * 58 + 14 + 30), black);
    }
    EXPECT_EQ(test_painted(face(1)), 0);
    qvf_mouse_button[0] = false;
    tick();
    EXPECT_EQ(test_painted(face(1)), 64 * 58);
}

// What a frame must draw again after the pointer moved or the state changed,
// seen from a frame just drawn.
class ScreenRedraw : public EditorState {
protected:
    void drawn(void)
    {
        TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
        app_render(&app);
        qvf_redraw_ticks = 0;
    }
};

TEST_F(ScreenRedraw, AMoveWithinOneCanvasPixelAsksNoFrame)
{
    point_at(10, 10);
    tick();
    drawn();
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++) {
            qvf_mouse_x = 10 * 5 + 2 + dx;
            qvf_mouse_y = T + 10 * 5 + 2 + dy;
            EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_NONE) << dx << ", " << dy;
            tick();
            EXPECT_EQ(qvf_redraw_ticks, 0) << "a frame was asked for after a move by " << dx << ", " << dy;
        }
}

TEST_F(ScreenRedraw, AMoveToAnotherCanvasPixelRedrawsTheMagnifierOnly)
{
    const int moves[][2] = {{11, 10}, {9, 10}, {10, 11}, {10, 9}, {63, 57}, {0, 0}};
    for (const auto &to : moves) {
        point_at(10, 10);
        tick();
        drawn();
        point_at(to[0], to[1]);
        EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_POINTER) << to[0] << ", " << to[1];
        tick();
        EXPECT_GT(qvf_redraw_ticks, 0) << "no frame asked for the move to " << to[0] << ", " << to[1];
    }
}

TEST_F(ScreenRedraw, OffTheCanvasTheMagnifierStillFollowsThePixelGrid)
{
    // Below the previews the magnifier shows nothing of the picture, yet it
    // is drawn for the pixel there as on the canvas.
    qvf_mouse_x = 400;
    qvf_mouse_y = 340;
    tick();
    drawn();
    qvf_mouse_x = 401;
    EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_NONE);
    qvf_mouse_x = 405;
    EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_POINTER);
}

TEST_F(ScreenRedraw, HoveringAnotherSwatchRedrawsEverything)
{
    // The hover swatch shows the palette colour under the pointer.
    const int x0 = APP_VIRTUAL_WIDTH - P + 3;
    qvf_mouse_x = x0 + 2;
    qvf_mouse_y = T + 32 + 2; // the transparent swatch
    tick();
    drawn();
    qvf_mouse_x = x0 + 12; // a red one
    tick();
    EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_ALL);
    EXPECT_GT(qvf_redraw_ticks, 0);
}

TEST_F(ScreenRedraw, AChangeOfStateRedrawsEverything)
{
    point_at(10, 10);
    tick();
    drawn();
    app.grid = !app.grid;
    EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_ALL);
    drawn();
    EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_NONE) << "the frame drew the new state";
    app.current_tool = APP_TOOL_SELECT;
    point_at(20, 20);
    EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_ALL) << "a change of state outweighs the pointer";
}

TEST_F(ScreenRedraw, APressOnTheCanvasRedrawsEverything)
{
    // The moves of a drag that follow bring frames of their own: the
    // framework draws after every move with a button held.
    point_at(10, 10);
    tick();
    drawn();
    qvf_mouse_button[TEST_LEFT] = true;
    tick(); // the press starts a stroke
    EXPECT_EQ(app_redraw_needed(&app), APP_REDRAW_ALL);
    qvf_mouse_button[TEST_LEFT] = false;
    tick();
}

// The editor drawn on a real window at twice the virtual size, as the
// framework draws its frames there, with the label font the editor makes.
class ScreenOnTheWindow : public EditorState {
protected:
    ALLEGRO_DISPLAY *display = nullptr;
    ALLEGRO_DISPLAY *saved_display = nullptr;
    ALLEGRO_TRANSFORM saved_transform;
    int saved_display_flags = 0, saved_bitmap_flags = 0;

    void SetUp() override
    {
        EditorState::SetUp();
        saved_display = qvf_display;
        saved_transform = qvf_current_transform;
        saved_display_flags = al_get_new_display_flags();
        saved_bitmap_flags = al_get_new_bitmap_flags();
        al_set_new_display_flags(0);
        display = al_create_display(2 * APP_VIRTUAL_WIDTH, 2 * APP_VIRTUAL_HEIGHT);
        ASSERT_NE(display, nullptr) << "these tests need an X display";
        qvf_display = display;
        al_set_new_bitmap_flags(ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        app.label_font = qvf_generate_font("data/Signpgsc.ttf", 32, QVF_FONT_OUTLINE);
        ASSERT_NE(app.label_font, nullptr);
        app.label_font->scale = 0.5f;
        al_identity_transform(&qvf_current_transform);
        al_scale_transform(&qvf_current_transform, 2, 2);
        qvf_settle_ticks = 0;
    }

    void TearDown() override
    {
        qvf_destroy_font(app.label_font);
        app.label_font = nullptr;
        EditorState::TearDown();
        qvf_display = saved_display;
        qvf_current_transform = saved_transform;
        al_destroy_display(display);
        al_set_new_display_flags(saved_display_flags);
        al_set_new_bitmap_flags(saved_bitmap_flags);
    }

    // A frame on the window, after a tick that did (or did not) bring it for
    // an event; the window's pixels afterwards.
    std::vector<uint32_t> frame(bool for_event)
    {
        qvf_redraw_ticks = for_event ? 3 : 0;
        app_note_tick();
        qvf_redraw_ticks = 0;
        al_set_target_backbuffer(display);
        al_use_transform(&qvf_current_transform);
        qvf_forget_region();
        app_render(&app);
        return window_pixels();
    }

    std::vector<uint32_t> window_pixels()
    {
        ALLEGRO_BITMAP *window = al_get_backbuffer(display);
        const int w = al_get_bitmap_width(window), h = al_get_bitmap_height(window);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        ALLEGRO_LOCKED_REGION *r = al_lock_bitmap(window, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
        if (!r)
            return {};
        for (int y = 0; y < h; y++)
            memcpy(&pixels[static_cast<size_t>(y) * w], static_cast<const char *>(r->data) + y * r->pitch, 4 * w);
        al_unlock_bitmap(window);
        return pixels;
    }

    static int pixels_apart(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); i++)
            n += a[i] != b[i];
        return n;
    }
};

TEST_F(ScreenOnTheWindow, FramesWithoutAnEventShowWhatAFreshFrameShows)
{
    test_fill(face(1), 0, 0, 64, 58, test_rgba(0, 0, 255));
    // Twice the virtual size, and a size where the magnifier's edges fall
    // between window pixels.
    for (const float scale : {2.0f, 1.85f}) {
        SCOPED_TRACE(scale);
        al_identity_transform(&qvf_current_transform);
        al_scale_transform(&qvf_current_transform, scale, scale);
        point_at(10, 10);
        tick();
        const std::vector<uint32_t> fresh = frame(true);
        ASSERT_FALSE(fresh.empty());
        // Nothing changed: the frame that keeps the window's picture now and then.
        EXPECT_EQ(pixels_apart(frame(false), fresh), 0) << "a frame with nothing changed";
        EXPECT_EQ(pixels_apart(frame(false), fresh), 0) << "a second one";

        // The pointer alone moved on: only the magnifier's part of the window
        // is drawn, whatever that part held before.
        const int left = static_cast<int>(floorf(APP_MAGNIFIER_X * scale)) - 1;
        const int top = static_cast<int>(floorf(APP_MAGNIFIER_Y * scale)) - 1;
        const int right = static_cast<int>(ceilf((APP_MAGNIFIER_X + APP_MAGNIFIER_SIZE) * scale)) + 1;
        const int bottom = static_cast<int>(ceilf((APP_MAGNIFIER_Y + APP_MAGNIFIER_SIZE) * scale)) + 1;
        al_set_target_backbuffer(display);
        ALLEGRO_TRANSFORM identity;
        al_identity_transform(&identity);
        al_use_transform(&identity);
        al_set_clipping_rectangle(0, 0, al_get_display_width(display), al_get_display_height(display));
        al_draw_filled_rectangle(left, top, right, bottom, al_map_rgb(255, 0, 255));
        point_at(11, 12);
        tick();
        const std::vector<uint32_t> moved = frame(false);
        EXPECT_EQ(pixels_apart(moved, frame(true)), 0) << "a frame for a pointer move against one drawn afresh";
        EXPECT_EQ(pixels_apart(frame(false), moved), 0) << "then nothing changed";
    }
}

TEST(WindowTitle, FileNameAndModificationMarker)
{
    struct {
        const char *path; // null: untitled
        int modified;
        const char *title;
    } cases[] = {
        {nullptr, 0, "Untitled - Pello Deluxe Avatar Editor"},
        {nullptr, 2, "*Untitled - Pello Deluxe Avatar Editor"},
        {"C:/avatars/bob.png", 1, "*bob.png - Pello Deluxe Avatar Editor"},
        {"/home/ann/faces/smile.pda", 0, "smile.pda - Pello Deluxe Avatar Editor"},
        {"relative.png", -1, "*relative.png - Pello Deluxe Avatar Editor"},
    };
    APP_STATE app;
    memset(&app, 0, sizeof(app));
    app.avatar = pello_create_blank_avatar();
    for (const auto &c : cases) {
        app.file_path = c.path ? al_create_path(c.path) : nullptr;
        app.modified = c.modified;
        char title[1024];
        ASSERT_TRUE(app_format_window_title(&app, title, sizeof(title)));
        EXPECT_STREQ(title, c.title);
        app_update_window_title(&app); // no window: nothing to set, no harm
        if (app.file_path)
            al_destroy_path(app.file_path);
    }
    // A name too long for the title buffer is cut.
    std::string name = "/tmp/" + std::string(1500, 'n') + ".png";
    app.file_path = al_create_path(name.c_str());
    app.modified = 0;
    char title[1024];
    ASSERT_TRUE(app_format_window_title(&app, title, sizeof(title)));
    EXPECT_EQ(strlen(title), sizeof(title) - 1);
    EXPECT_EQ(std::string(title), std::string(1023, 'n'));
    al_destroy_path(app.file_path);
    pello_destroy_avatar(app.avatar);

    // Without an avatar the title is left alone.
    app.avatar = nullptr;
    strcpy(title, "previous");
    EXPECT_FALSE(app_format_window_title(&app, title, sizeof(title)));
    EXPECT_STREQ(title, "previous");
}

} // namespace
