// Picking a colour from the face (I or Alt held), mirror drawing (M), the
// pixel grid (G) and replacing a colour (Shift + Fill), on memory bitmaps.
#include "editor/app_state.h"
#include "editor/start/config.h"
#include "editor/screen/screen.h"
#include "editor_state.h"
#include "qvf/qvf_fixtures.h"
#include "tests/editor/avatar_files.h"

#include <set>
#include <string>

namespace {

class DrawingAids : public EditorState {
protected:
    void TearDown() override
    {
        // The switches are kept in the configuration: later tests start
        // with both off.
        if (qvf_config) {
            al_set_config_value(qvf_config, "UI", "mirror_drawing", "false");
            al_set_config_value(qvf_config, "UI", "pixel_grid", "false");
        }
        EditorState::TearDown();
    }

    // Rows of '#' for pixels that are not transparent, as in test_picture,
    // mirrored left to right.
    static std::string mirrored(const std::string &picture)
    {
        std::string out, row;
        for (char c : picture) {
            if (c == '\n') {
                out.append(row.rbegin(), row.rend());
                out += '\n';
                row.clear();
            } else {
                row += c;
            }
        }
        return out;
    }

    std::string whole(ALLEGRO_BITMAP *b) { return test_picture(b, 0, 0, al_get_bitmap_width(b), al_get_bitmap_height(b)); }

    void press(int key)
    {
        qvf_key[key] = true;
        tick();
        qvf_key[key] = false;
    }
};

// With I (or either Alt key) held, a click takes the face pixel's colour for
// that button, all four channels as they are, and draws nothing; the
// colour-under-the-pointer swatch shows the pixel while the key is held.
TEST_F(DrawingAids, PickingTakesTheFacePixelsColourForThatButton)
{
    test_fill(face(), 10, 10, 1, 1, test_rgba(12, 34, 56));
    test_fill(face(), 11, 10, 1, 1, test_rgba(200, 100, 50, 128));
    test_fill(face(), 12, 10, 1, 1, test_rgba(0, 0, 0, 0));
    const std::string before = whole(face());
    for (int key : {ALLEGRO_KEY_I, ALLEGRO_KEY_ALT, ALLEGRO_KEY_ALTGR}) {
        for (int x : {10, 11, 12}) {
            for (int button : {TEST_LEFT, TEST_RIGHT}) {
                SCOPED_TRACE(std::to_string(key) + " at " + std::to_string(x) + " button " + std::to_string(button));
                const TestRGBA pixel = test_pixel(face(), x, 10);
                app.left_color = app.right_color = test_rgba(1, 2, 3);
                qvf_key[key] = true;
                point_at(x, 10);
                tick();
                EXPECT_EQ(test_rgba8(app.hover_color), pixel) << "the swatch shows the pixel while held";
                drag(button, x, 10, x + 5, 12);
                qvf_key[key] = false;
                EXPECT_EQ(test_rgba8(button == TEST_LEFT ? app.left_color : app.right_color), pixel);
                EXPECT_EQ(test_rgba8(button == TEST_LEFT ? app.right_color : app.left_color),
                          (TestRGBA{1, 2, 3, 255}));
                EXPECT_EQ(app.mode, APP_MODE_UI) << "no stroke";
                EXPECT_EQ(whole(face()), before) << "nothing drawn";
                EXPECT_FALSE(undo_available());
            }
        }
    }
    // A half-transparent colour picked draws that very pixel.
    qvf_key[ALLEGRO_KEY_I] = true;
    drag(TEST_LEFT, 11, 10, 11, 10);
    qvf_key[ALLEGRO_KEY_I] = false;
    app.current_tool = APP_TOOL_PENCIL;
    drag(TEST_LEFT, 30, 30, 30, 30);
    EXPECT_EQ(test_pixel(face(), 30, 30), test_pixel(face(), 11, 10));
}

// The key let go before the button: the press that picked starts no stroke.
TEST_F(DrawingAids, AButtonThatPickedDrawsNothingWhenTheKeyIsLetGoFirst)
{
    test_fill(face(), 10, 10, 1, 1, test_rgba(12, 34, 56));
    app.current_tool = APP_TOOL_PENCIL;
    qvf_key[ALLEGRO_KEY_I] = true;
    point_at(10, 10);
    qvf_mouse_button[0] = true;
    tick();
    qvf_key[ALLEGRO_KEY_I] = false;
    point_at(20, 20);
    tick();
    tick();
    qvf_mouse_button[0] = false;
    tick();
    EXPECT_EQ(test_painted(face()), 1);
    EXPECT_FALSE(undo_available());
    drag(TEST_LEFT, 20, 20, 20, 20);
    EXPECT_EQ(test_pixel(face(), 20, 20), (TestRGBA{12, 34, 56, 255})) << "the next press draws";
}

struct MirrorCase {
    const char *name;
    int tool;
    std::vector<std::pair<int, int>> points;
};

const MirrorCase mirror_cases[] = {
    {"line", APP_TOOL_LINE, {{2, 3}, {20, 11}}},
    {"steep line", APP_TOOL_LINE, {{12, 1}, {7, 17}}},
    {"rectangle", APP_TOOL_RECTANGLE, {{5, 5}, {15, 12}}},
    {"filled rectangle dragged left", APP_TOOL_FILLED_RECTANGLE, {{15, 5}, {3, 12}}},
    {"circle", APP_TOOL_CIRCLE, {{3, 20}, {14, 28}}},
    {"filled circle", APP_TOOL_FILLED_CIRCLE, {{20, 2}, {9, 15}}},
    {"pencil stroke", APP_TOOL_PENCIL, {{4, 4}, {5, 5}, {6, 7}, {12, 7}}},
    {"line across the axis", APP_TOOL_LINE, {{10, 14}, {28, 16}}},
};

// Mirror drawing on a 64 x 58 face and on faces 33 and 17 pixels wide: each
// stroke gives the shape and its mirror image across the face's centre line
// (x -> w - 1 - x), as one undo step that takes back both halves.
TEST_F(DrawingAids, MirrorDrawingDrawsBothHalvesAsOneUndoStep)
{
    const std::string dir = test_make_temp_dir("mirror");
    press(ALLEGRO_KEY_M);
    ASSERT_TRUE(app.mirror);
    app.left_color = test_rgba(255, 0, 0);
    for (int width : {64, 33, 17}) {
        if (width != 64) {
            const std::string path = dir + "/odd" + std::to_string(width) + ".png";
            ASSERT_TRUE(test_write_blank_image(path, 4 * width, 30));
            pello_destroy_avatar(app.avatar);
            app.avatar = pello_load_avatar(path.c_str(), nullptr);
            ASSERT_NE(app.avatar, nullptr);
        }
        for (const MirrorCase &c : mirror_cases) {
            SCOPED_TRACE(std::string(c.name) + " on a face " + std::to_string(width) + " wide");
            test_fill(face(), 0, 0, al_get_bitmap_width(face()), al_get_bitmap_height(face()), test_rgba(0, 0, 0, 0));
            undo_reset(&app);
            app.current_tool = c.tool;
            drag(TEST_LEFT, c.points);
            const std::string picture = whole(face());
            EXPECT_EQ(picture, mirrored(picture)) << picture;
            const int x0 = c.points.front().first, y0 = c.points.front().second;
            const bool through_start = c.tool == APP_TOOL_LINE || c.tool == APP_TOOL_RECTANGLE || c.tool == APP_TOOL_PENCIL;
            if (x0 < width) {
                EXPECT_GT(test_painted(face()), 0);
            }
            if (through_start && x0 < width) {
                EXPECT_EQ(test_pixel(face(), x0, y0).a, 255) << "the shape is drawn";
                EXPECT_EQ(test_pixel(face(), width - 1 - x0, y0).a, 255) << "and mirrored";
            }
            if (x0 >= width) {
                // A press beside a face narrower than the canvas starts nothing.
                EXPECT_EQ(undo_states, 0);
                EXPECT_EQ(test_painted(face()), 0);
                continue;
            }
            EXPECT_EQ(undo_states, 1) << "one step";
            undo_restore(&app);
            EXPECT_EQ(test_painted(face()), 0) << "Undo takes back both halves";
        }
    }
    // Off again: a line is drawn once.
    press(ALLEGRO_KEY_M);
    EXPECT_FALSE(app.mirror);
    app.current_tool = APP_TOOL_LINE;
    drag(TEST_LEFT, 2, 3, 6, 3);
    EXPECT_EQ(test_painted(face()), 5);
}

// On a face wider than the canvas, the half mirrored beyond the canvas is
// drawn into the face too.
TEST_F(DrawingAids, MirrorDrawingReachesBeyondTheCanvasOfAWideFace)
{
    const std::string path = test_make_temp_dir("mirror-wide") + "/wide.png";
    ASSERT_TRUE(test_write_blank_image(path, 4 * 150, 60));
    pello_destroy_avatar(app.avatar);
    app.avatar = pello_load_avatar(path.c_str(), nullptr);
    ASSERT_NE(app.avatar, nullptr);
    app.mirror = true;
    app.left_color = test_rgba(255, 0, 0);
    for (int tool : {APP_TOOL_LINE, APP_TOOL_PENCIL}) {
        test_fill(face(), 0, 0, 150, 60, test_rgba(0, 0, 0, 0));
        app.current_tool = tool;
        drag(TEST_LEFT, 3, 4, 3, 4);
        EXPECT_EQ(test_pixel(face(), 146, 4).a, 255) << tool;
        EXPECT_EQ(test_painted(face()), 2) << tool;
    }
}

// Fill with mirror drawing fills the area at the mirrored pixel too; Clear
// clears the whole face as before.
TEST_F(DrawingAids, MirrorDrawingFillsTheMirroredArea)
{
    test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 255));
    test_fill(face(), 31, 0, 2, 58, test_rgba(255, 255, 255)); // a wall down the middle
    app.mirror = true;
    app.left_color = test_rgba(255, 0, 0);
    app.current_tool = APP_TOOL_FILL;
    drag(TEST_LEFT, 5, 5, 5, 5);
    EXPECT_EQ(test_pixel(face(), 5, 5), (TestRGBA{255, 0, 0, 255}));
    EXPECT_EQ(test_pixel(face(), 58, 5), (TestRGBA{255, 0, 0, 255})) << "the other side of the wall";
    EXPECT_EQ(test_pixel(face(), 31, 5), (TestRGBA{255, 255, 255, 255}));
    EXPECT_EQ(undo_states, 1);
    app.current_tool = APP_TOOL_CLEAR;
    drag(TEST_LEFT, 5, 5, 5, 5);
    EXPECT_EQ(test_pixel(face(), 31, 5), (TestRGBA{255, 0, 0, 255}));
}

// Shift + Fill replaces every pixel of exactly the clicked colour on the
// face, connected or not, as one undo step; other colours (one differing in
// alpha only among them) and the other faces stay.
TEST_F(DrawingAids, ShiftFillReplacesTheColourOverTheWholeFace)
{
    test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 255));
    test_fill(face(), 2, 2, 5, 5, test_rgba(255, 0, 0));
    test_fill(face(), 40, 30, 6, 4, test_rgba(255, 0, 0));
    test_fill(face(), 50, 50, 1, 1, test_rgba(255, 0, 0, 254));
    test_fill(face(1), 0, 0, 64, 58, test_rgba(255, 0, 0));
    app.left_color = test_rgba(0, 255, 0);
    app.current_tool = APP_TOOL_FILL;
    qvf_key[ALLEGRO_KEY_LSHIFT] = true;
    drag(TEST_LEFT, 3, 3, 3, 3);
    qvf_key[ALLEGRO_KEY_LSHIFT] = false;
    const TestRGBA green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(test_pixel(face(), 2, 2), green);
    EXPECT_EQ(test_pixel(face(), 45, 33), green) << "the separate area too";
    EXPECT_EQ(test_pixel(face(), 0, 0), blue);
    EXPECT_EQ(test_pixel(face(), 50, 50).a, 254) << "another alpha is another colour";
    EXPECT_EQ(test_pixel(face(1), 3, 3), (TestRGBA{255, 0, 0, 255})) << "the other faces stay";
    EXPECT_EQ(undo_states, 1);
    undo_restore(&app);
    EXPECT_EQ(test_pixel(face(), 2, 2), (TestRGBA{255, 0, 0, 255}));
    EXPECT_EQ(test_pixel(face(), 45, 33), (TestRGBA{255, 0, 0, 255}));

    // Without Shift, Fill stays with the connected area.
    drag(TEST_LEFT, 3, 3, 3, 3);
    EXPECT_EQ(test_pixel(face(), 2, 2), green);
    EXPECT_EQ(test_pixel(face(), 45, 33), (TestRGBA{255, 0, 0, 255}));
}

// G shows a grid between the enlarged pixels, half-transparent black and
// white by turns, over light, dark, grey and transparent pixels; the face, its preview and the
// saved picture do not have it. M shows the axis.
TEST_F(DrawingAids, TheGridIsOnTheScreenOnly)
{
    const std::string dir = test_make_temp_dir("grid");
    test_fill(face(), 0, 0, 10, 10, test_rgba(255, 255, 255));
    test_fill(face(), 10, 0, 10, 10, test_rgba(0, 0, 0));
    test_fill(face(), 20, 0, 10, 10, test_rgba(128, 128, 128));
    press(ALLEGRO_KEY_G);
    ASSERT_TRUE(app.grid);
    const std::string before = whole(face());
    TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
    app_render(&app);
    for (int px : {2, 12, 22, 40}) { // white, black, grey, checkerboard
        SCOPED_TRACE(px);
        const int vx = 5 * px, vy = T + 5 * 2 + 2;
        const TestRGBA inside = screen.at(vx + 2, vy), a = screen.at(vx, vy), b = screen.at(vx, vy + 1);
        EXPECT_EQ(inside, screen.at(vx + 3, vy + 1)) << "the pixel's inside is its own";
        EXPECT_FALSE(a == b) << "black and white by turns";
        EXPECT_TRUE(!(a == inside) || !(b == inside)) << "the line shows";
        EXPECT_TRUE(a.r + a.g + a.b < inside.r + inside.g + inside.b || b.r + b.g + b.b < inside.r + inside.g + inside.b ||
                    inside.r + inside.g + inside.b == 0)
            << "darker than a light pixel";
        EXPECT_TRUE(a.r + a.g + a.b > inside.r + inside.g + inside.b || b.r + b.g + b.b > inside.r + inside.g + inside.b ||
                    inside.r + inside.g + inside.b == 765)
            << "lighter than a dark pixel";
    }
    EXPECT_EQ(screen.at(0, T + 2), screen.at(1, T + 2)) << "no line at the canvas's left edge";
    const int row = T + 5 * 58 + 14;
    EXPECT_EQ(screen.at(8 + 5, row), (TestRGBA{255, 255, 255, 255})) << "the preview has no grid";
    EXPECT_EQ(whole(face()), before);
    const std::string file = dir + "/grid.png";
    ASSERT_TRUE(pello_save_avatar(app.avatar, file.c_str()));
    PELLO_AVATAR *saved = pello_load_avatar(file.c_str(), nullptr);
    ASSERT_NE(saved, nullptr);
    for (int y = 0; y < 58; y++)
        for (int x = 0; x < 64; x++)
            ASSERT_EQ(test_pixel(pello_avatar_face_bitmap(saved, 0), x, y), test_pixel(face(), x, y)) << x << "," << y;
    pello_destroy_avatar(saved);

    press(ALLEGRO_KEY_G);
    EXPECT_FALSE(app.grid);
    press(ALLEGRO_KEY_M);
    app_render(&app);
    EXPECT_EQ(screen.at(5 * 32, T + 100), (TestRGBA{0, 200, 255, 255})) << "the mirror axis";
    EXPECT_FALSE(screen.at(5 * 32, T + 5 * 58 + 1) == (TestRGBA{0, 200, 255, 255})) << "only down the canvas";
}

// Both switches are kept in the configuration and read back at start-up.
TEST_F(DrawingAids, MirrorAndGridAreKeptInTheConfiguration)
{
    ALLEGRO_CONFIG *saved = qvf_config;
    qvf_config = al_create_config();
    press(ALLEGRO_KEY_M);
    press(ALLEGRO_KEY_G);
    EXPECT_STREQ(al_get_config_value(qvf_config, "UI", "mirror_drawing"), "true");
    EXPECT_STREQ(al_get_config_value(qvf_config, "UI", "pixel_grid"), "true");
    APP_STATE other{};
    ui_load_config(&other);
    EXPECT_TRUE(other.mirror);
    EXPECT_TRUE(other.grid);
    press(ALLEGRO_KEY_G);
    ui_load_config(&other);
    EXPECT_TRUE(other.mirror);
    EXPECT_FALSE(other.grid);
    al_destroy_config(qvf_config);
    qvf_config = saved;
}

// Shift held during a Line stroke puts its end on the nearest multiple of
// 45 degrees: every pixel drawn lies on one row, one column or one diagonal
// through the start; during a rectangle stroke the shape is a square. Mirror
// drawing mirrors the constrained shape.
TEST_F(DrawingAids, ShiftConstrainsLinesAndRectangles)
{
    struct Case {
        const char *name;
        int tool;
        int ex, ey;         // where the pointer is let go, from (20, 20)
        int want_x, want_y; // where the shape ends
    } cases[] = {
        {"nearly horizontal line", APP_TOOL_LINE, 35, 24, 35, 20},
        {"nearly vertical line upwards", APP_TOOL_LINE, 17, 2, 20, 2},
        {"steep diagonal", APP_TOOL_LINE, 28, 31, 30, 30},
        {"shallow diagonal to the left", APP_TOOL_LINE, 8, 29, 9, 31},
        {"rectangle wider than high", APP_TOOL_RECTANGLE, 30, 24, 30, 30},
        {"filled rectangle up and left", APP_TOOL_FILLED_RECTANGLE, 14, 10, 10, 10},
    };
    app.left_color = test_rgba(255, 0, 0);
    for (bool mirror : {false, true}) {
        app.mirror = mirror;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mirror ? " mirrored" : ""));
            test_fill(face(), 0, 0, 64, 58, al_map_rgba(0, 0, 0, 0));
            app.current_tool = c.tool;
            qvf_key[ALLEGRO_KEY_LSHIFT] = true;
            drag(TEST_LEFT, {{20, 20}, {(20 + c.ex) / 2, (20 + c.ey) / 2}, {c.ex, c.ey}});
            qvf_key[ALLEGRO_KEY_LSHIFT] = false;
            // The same shape drawn to the constrained end without Shift.
            const std::string constrained = whole(face());
            test_fill(face(), 0, 0, 64, 58, al_map_rgba(0, 0, 0, 0));
            drag(TEST_LEFT, 20, 20, c.want_x, c.want_y);
            EXPECT_EQ(constrained, whole(face()));
            if (c.tool == APP_TOOL_LINE && !mirror) {
                for (int y = 0; y < 58; y++)
                    for (int x = 0; x < 64; x++)
                        if (test_pixel(face(), x, y).a) {
                            const int dx = x - 20, dy = y - 20;
                            EXPECT_TRUE(dx == 0 || dy == 0 || abs(dx) == abs(dy)) << x << "," << y;
                        }
            }
        }
    }
    app.mirror = false;
    // Without Shift nothing is constrained.
    test_fill(face(), 0, 0, 64, 58, al_map_rgba(0, 0, 0, 0));
    app.current_tool = APP_TOOL_LINE;
    drag(TEST_LEFT, 20, 20, 35, 24);
    EXPECT_EQ(test_pixel(face(), 35, 24).a, 255);
}

// P: a Pencil stroke up a staircase keeps no L-shaped corner pixel (the face
// keeps its own colour there), however the pointer's pixels came, and stays
// one undo step; with P off the corners are drawn. Kept in the settings.
TEST_F(DrawingAids, ThePixelPerfectPencilPutsCornersBack)
{
    ALLEGRO_CONFIG *saved_config = qvf_config;
    qvf_config = al_create_config();
    const TestRGBA ground{0, 0, 255, 255}, ink{255, 0, 0, 255};
    app.left_color = test_rgba(255, 0, 0);
    app.current_tool = APP_TOOL_PENCIL;
    // A staircase one pixel at a time, and the same with jumps the stroke
    // joins itself.
    const std::vector<std::pair<int, int>> step_by_step = {{10, 10}, {11, 10}, {11, 11}, {12, 11},
                                                           {12, 12}, {13, 12}, {13, 13}, {14, 13}};
    const std::vector<std::pair<int, int>> jumps = {{10, 10}, {14, 14}, {18, 18}};
    press(ALLEGRO_KEY_P);
    ASSERT_TRUE(app.pixel_perfect);
    EXPECT_STREQ(al_get_config_value(qvf_config, "UI", "pixel_perfect"), "true");
    for (const auto *stroke : {&step_by_step, &jumps}) {
        test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 255));
        undo_reset(&app);
        drag(TEST_LEFT, *stroke);
        int corners = 0, drawn = 0;
        for (int y = 1; y < 57; y++)
            for (int x = 1; x < 63; x++) {
                if (!(test_pixel(face(), x, y) == ink))
                    continue;
                drawn++;
                const bool right = test_pixel(face(), x + 1, y) == ink, left = test_pixel(face(), x - 1, y) == ink;
                const bool up = test_pixel(face(), x, y - 1) == ink, down = test_pixel(face(), x, y + 1) == ink;
                corners += (right || left) && (up || down);
            }
        EXPECT_EQ(corners, 0) << whole(face());
        EXPECT_GT(drawn, 3);
        EXPECT_EQ(test_pixel(face(), 11, 10), ground) << "the corner has its colour back";
        EXPECT_EQ(test_pixel(face(), 10, 10), ink);
        EXPECT_EQ(test_pixel(face(), 13, 13), ink);
        EXPECT_EQ(undo_states, 1);
        EXPECT_EQ(app.stroke_before, nullptr) << "the copy is let go with the stroke";
    }
    // Off: the staircase keeps its corners.
    press(ALLEGRO_KEY_P);
    EXPECT_FALSE(app.pixel_perfect);
    test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 255));
    drag(TEST_LEFT, step_by_step);
    EXPECT_EQ(test_pixel(face(), 11, 10), ink);
    al_destroy_config(qvf_config);
    qvf_config = saved_config;
}

// O shows the Normal face faintly under the others, and Happy under Normal,
// on the canvas only: not in the face, its preview or the magnifier; the
// onion's preview is framed while it is on.
TEST_F(DrawingAids, TheOnionSkinIsOnTheCanvasOnly)
{
    ALLEGRO_CONFIG *saved_config = qvf_config;
    qvf_config = al_create_config();
    test_fill(face(0), 0, 0, 64, 58, test_rgba(255, 0, 0));
    test_fill(face(1), 0, 0, 64, 58, test_rgba(0, 0, 255));
    test_fill(face(2), 0, 0, 64, 58, al_map_rgba(0, 0, 0, 0));
    test_fill(face(2), 30, 30, 1, 1, test_rgba(0, 255, 0));
    const int row = T + 5 * 58 + 14;
    const TestRGBA mark{190, 130, 255, 255};
    for (int current : {2, 0}) {
        SCOPED_TRACE("editing face " + std::to_string(current));
        app.current_face = current;
        point_at(30, 30);
        tick();
        TestCanvas screen(APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT);
        app_render(&app);
        const TestRGBA plain = screen.at(5 * 10 + 2, T + 5 * 10 + 2);
        press(ALLEGRO_KEY_O);
        ASSERT_TRUE(app.onion);
        const std::string before = whole(face());
        app_render(&app);
        const TestRGBA onion = screen.at(5 * 10 + 2, T + 5 * 10 + 2);
        if (current == 2) {
            // Red at a third over the checkerboard's light grey.
            EXPECT_NEAR(onion.r, 204 + (255 - 204) / 3, 2);
            EXPECT_NEAR(onion.g, 204 * 2 / 3, 2);
            EXPECT_EQ(screen.at(5 * 30 + 2, T + 5 * 30 + 2), (TestRGBA{0, 255, 0, 255})) << "the face over it";
            EXPECT_EQ(screen.at(200 - 32 + 10, row + 10), test_rgba8(al_map_rgb(0, 64, 0)))
                << "no onion in the edited face's preview";
            EXPECT_EQ(screen.at(40 - 35, row + 30), mark) << "Normal's preview framed";
            EXPECT_EQ(screen.at(374, 389), (TestRGBA{0, 255, 0, 255})) << "the magnifier shows the face";
            EXPECT_FALSE(onion == plain);
        } else {
            EXPECT_EQ(onion, (TestRGBA{255, 0, 0, 255})) << "opaque pixels hide the onion";
            EXPECT_EQ(screen.at(40 + 80 - 35, row + 30), mark) << "Happy's preview framed under Normal";
        }
        EXPECT_EQ(whole(face()), before) << "nothing drawn into the face";
        press(ALLEGRO_KEY_O);
        EXPECT_FALSE(app.onion);
        app_render(&app);
        EXPECT_EQ(screen.at(5 * 10 + 2, T + 5 * 10 + 2), plain);
        EXPECT_FALSE(screen.at(40 - 35, row + 30) == mark);
        EXPECT_FALSE(screen.at(40 + 80 - 35, row + 30) == mark);
    }
    press(ALLEGRO_KEY_O);
    EXPECT_STREQ(al_get_config_value(qvf_config, "UI", "onion_skin"), "true");
    APP_STATE other{};
    ui_load_config(&other);
    EXPECT_TRUE(other.onion);
    al_destroy_config(qvf_config);
    qvf_config = saved_config;
}

} // namespace
