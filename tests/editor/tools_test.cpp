// The drawing tools: which pixels each shape covers for drags in every
// direction, the pencil, and Fill and Clear once per stroke.
#include "editor/app_state.h"
#include "editor_state.h"
#include "qvf/animation.h"

#include <set>

namespace {

struct Span {
    int x0, y0, x1, y1; // inclusive
};

// The pixels of a union of rectangles, as a picture of the face.
std::string picture_of_spans(const std::vector<Span> &spans)
{
    std::set<std::pair<int, int>> on;
    for (const Span &s : spans)
        for (int y = s.y0; y <= s.y1; y++)
            for (int x = s.x0; x <= s.x1; x++)
                on.insert({x, y});
    std::string s;
    for (int y = 0; y < 58; y++) {
        for (int x = 0; x < 64; x++)
            s += on.count({x, y}) ? '#' : '.';
        s += '\n';
    }
    return s;
}

std::vector<Span> outline(int x0, int y0, int x1, int y1)
{
    return {{x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y0, x0, y1}, {x1, y0, x1, y1}};
}

struct ShapeCase {
    const char *name;
    int tool;
    int sx, sy, cx, cy;
    std::vector<Span> covered;
};

const ShapeCase shape_cases[] = {
    {"rectangle right and down", APP_TOOL_RECTANGLE, 2, 2, 8, 6, outline(2, 2, 8, 6)},
    {"rectangle left and up", APP_TOOL_RECTANGLE, 8, 6, 2, 2, outline(2, 2, 8, 6)},
    {"rectangle left and down", APP_TOOL_RECTANGLE, 8, 2, 2, 6, outline(2, 2, 8, 6)},
    {"rectangle right and up", APP_TOOL_RECTANGLE, 2, 6, 8, 2, outline(2, 2, 8, 6)},
    {"rectangle of one pixel", APP_TOOL_RECTANGLE, 4, 4, 4, 4, {{4, 4, 4, 4}}},
    {"filled rectangle right and down", APP_TOOL_FILLED_RECTANGLE, 2, 2, 8, 6, {{2, 2, 8, 6}}},
    {"filled rectangle left and up: only between", APP_TOOL_FILLED_RECTANGLE, 8, 6, 2, 2, {{3, 3, 7, 5}}},
    {"filled rectangle left and down", APP_TOOL_FILLED_RECTANGLE, 8, 2, 2, 6, {{3, 2, 7, 6}}},
    {"filled rectangle right and up", APP_TOOL_FILLED_RECTANGLE, 2, 6, 8, 2, {{2, 3, 8, 5}}},
    {"line down the diagonal", APP_TOOL_LINE, 0, 0, 3, 3, {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}},
    {"line up the diagonal", APP_TOOL_LINE, 3, 3, 0, 0, {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}},
    {"horizontal line to the right", APP_TOOL_LINE, 1, 1, 10, 1, {{1, 1, 10, 1}}},
    {"horizontal line to the left", APP_TOOL_LINE, 10, 1, 1, 1, {{1, 1, 10, 1}}},
    {"vertical line upwards", APP_TOOL_LINE, 4, 9, 4, 2, {{4, 2, 4, 9}}},
    {"line of one pixel", APP_TOOL_LINE, 5, 5, 5, 5, {{5, 5, 5, 5}}},
    {"circle two pixels wide: the rectangle outline", APP_TOOL_CIRCLE, 10, 10, 11, 20, {{10, 10, 11, 20}}},
    {"circle two pixels wide, dragged up", APP_TOOL_CIRCLE, 11, 20, 10, 10, {{10, 10, 11, 20}}},
    {"circle two pixels high", APP_TOOL_CIRCLE, 10, 10, 14, 11, {{10, 10, 14, 11}}},
    {"circle two pixels high, dragged left", APP_TOOL_CIRCLE, 14, 10, 10, 11, {{10, 10, 14, 11}}},
    {"circle three by three: an ellipse", APP_TOOL_CIRCLE, 10, 10, 12, 12, outline(10, 10, 12, 12)},
    {"filled circle two pixels wide", APP_TOOL_FILLED_CIRCLE, 10, 10, 11, 20, {{10, 10, 11, 20}}},
    {"filled circle two pixels wide, dragged up: only between", APP_TOOL_FILLED_CIRCLE, 11, 20, 10, 10, {}},
    {"filled circle three wide, two high, dragged left", APP_TOOL_FILLED_CIRCLE, 12, 10, 10, 11, {{11, 10, 11, 11}}},
    {"filled circle three by three: an ellipse", APP_TOOL_FILLED_CIRCLE, 10, 10, 12, 12,
     {{11, 10, 11, 12}, {10, 11, 12, 11}}},
};

using Tools = EditorState;

TEST_F(Tools, EachShapeCoversItsPixelsInEveryDragDirection)
{
    app.left_color = test_rgba(255, 0, 0);
    for (const ShapeCase &c : shape_cases) {
        test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 0, 0));
        app.current_tool = c.tool;
        drag(TEST_LEFT, c.sx, c.sy, c.cx, c.cy);
        EXPECT_EQ(app.mode, APP_MODE_UI) << c.name;
        EXPECT_EQ(test_picture(face(), 0, 0, 64, 58), picture_of_spans(c.covered)) << c.name;
    }
}

// The shape follows the pointer: each tick shows the shape from the start to
// the pointer only, and the face gets the shape at the release pixel.
TEST_F(Tools, ShapesArePreviewedOnTheCanvasAndCommittedAtTheRelease)
{
    app.current_tool = APP_TOOL_FILLED_RECTANGLE;
    app.left_color = test_rgba(255, 0, 0);
    point_at(2, 2);
    qvf_mouse_button[0] = true;
    tick();
    point_at(30, 30);
    tick();
    EXPECT_EQ(test_picture(app.canvas, 0, 0, 64, 58), picture_of_spans({{2, 2, 30, 30}}));
    EXPECT_EQ(test_painted(face()), 0) << "the face is untouched during the stroke";
    point_at(5, 4);
    tick();
    EXPECT_EQ(test_picture(app.canvas, 0, 0, 64, 58), picture_of_spans({{2, 2, 5, 4}}));
    qvf_mouse_button[0] = false;
    point_at(6, 6);
    tick();
    EXPECT_EQ(test_picture(face(), 0, 0, 64, 58), picture_of_spans({{2, 2, 6, 6}}));
}

// Ellipses: the box of the drag, corners left out, hollow or filled, an
// unbroken outline; a circle is symmetric (Allegro draws ellipses as
// polygons, so a wide one may differ by a pixel between its halves).
TEST_F(Tools, CirclesFillTheDraggedBoxSymmetrically)
{
    struct {
        int tool, sx, sy, cx, cy;
    } cases[] = {
        {APP_TOOL_CIRCLE, 2, 2, 12, 12},        {APP_TOOL_CIRCLE, 12, 12, 2, 2},
        {APP_TOOL_CIRCLE, 2, 2, 20, 10},        {APP_TOOL_CIRCLE, 20, 10, 2, 2},
        {APP_TOOL_FILLED_CIRCLE, 2, 2, 12, 12}, {APP_TOOL_FILLED_CIRCLE, 12, 12, 2, 2},
        {APP_TOOL_FILLED_CIRCLE, 2, 2, 20, 10}, {APP_TOOL_FILLED_CIRCLE, 2, 10, 20, 2},
    };
    app.left_color = test_rgba(0, 0, 255);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " (" << c.sx << "," << c.sy << ")->(" << c.cx
                                        << "," << c.cy << ")");
        test_fill(face(), 0, 0, 64, 58, test_rgba(0, 0, 0, 0));
        app.current_tool = c.tool;
        drag(TEST_LEFT, c.sx, c.sy, c.cx, c.cy);
        const int x0 = std::min(c.sx, c.cx), x1 = std::max(c.sx, c.cx);
        const int y0 = std::min(c.sy, c.cy), y1 = std::max(c.sy, c.cy);
        const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        auto on = [&](int x, int y) { return test_pixel(face(), x, y).a != 0; };
        // Within the box, touching all four sides, corners left out.
        for (int y = 0; y < 58; y++) {
            for (int x = 0; x < 64; x++) {
                if (on(x, y)) {
                    ASSERT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(on(mx, y0) && on(mx, y1) && on(x0, my) && on(x1, my));
        EXPECT_FALSE(on(x0, y0) || on(x1, y0) || on(x0, y1) || on(x1, y1));
        for (int y = y0; y <= y1 && x1 - x0 == y1 - y0; y++)
            for (int x = x0; x <= x1; x++) {
                EXPECT_EQ(on(x, y), on(x0 + x1 - x, y)) << "mirrored left to right at " << x << "," << y;
                EXPECT_EQ(on(x, y), on(x, y0 + y1 - y)) << "mirrored top to bottom at " << x << "," << y;
            }
        EXPECT_EQ(on(mx, my), c.tool == APP_TOOL_FILLED_CIRCLE) << "the middle";
        // No column of the box is missing from the top or the bottom half.
        for (int x = x0; x <= x1; x++) {
            bool top = false;
            for (int y = y0; y <= my; y++)
                top = top || on(x, y);
            EXPECT_TRUE(top) << "gap in column " << x;
        }
    }
}

// The pointer's pixels of a Pencil stroke, one per tick: each is joined to
// the last by the pixels the Line tool draws between the two.
const std::vector<std::vector<std::pair<int, int>>> pencil_strokes = {
    {{1, 1}, {2, 1}, {9, 4}},
    {{30, 5}, {20, 25}, {21, 26}, {40, 30}},
    {{5, 50}, {5, 40}, {6, 40}, {60, 10}, {63, 57}},
    {{12, 12}, {12, 12}, {13, 12}},
};

TEST_F(Tools, PencilJoinsEachPointerPixelToTheLastAsTheLineToolWould)
{
    app.left_color = test_rgba(255, 0, 0);
    app.right_color = test_rgba(0, 255, 0);
    for (const auto &stroke : pencil_strokes) {
        SCOPED_TRACE("stroke from " + std::to_string(stroke.front().first) + "," +
                     std::to_string(stroke.front().second));
        test_fill(face(), 0, 0, 64, 58, al_map_rgba(0, 0, 0, 0));
        app.current_tool = APP_TOOL_LINE;
        for (size_t i = 1; i < stroke.size(); i++)
            drag(TEST_LEFT, {stroke[i - 1], stroke[i]});
        const std::string lines = test_picture(face(), 0, 0, 64, 58);

        test_fill(face(), 0, 0, 64, 58, al_map_rgba(0, 0, 0, 0));
        undo_reset(&app);
        app.current_tool = APP_TOOL_PENCIL;
        drag(TEST_LEFT, stroke);
        EXPECT_EQ(test_picture(face(), 0, 0, 64, 58), lines) << "an unbroken stroke";
        EXPECT_EQ(undo_states, 1) << "one undo step";
        for (const auto &p : stroke)
            EXPECT_EQ(test_pixel(face(), p.first, p.second), test_rgba8(app.left_color));
    }

    drag(TEST_RIGHT, {{20, 20}});
    EXPECT_EQ(test_pixel(face(), 20, 20), test_rgba8(app.right_color)) << "the right button's colour";

    // A transparent colour erases, alpha included.
    test_fill(face(), 0, 0, 64, 58, test_rgba(10, 20, 30));
    app.left_color = al_map_rgba(0, 0, 0, 0);
    drag(TEST_LEFT, {{63, 57}});
    EXPECT_EQ(test_pixel(face(), 63, 57), (TestRGBA{0, 0, 0, 0}));
    EXPECT_EQ(test_pixel(face(), 62, 57), (TestRGBA{10, 20, 30, 255}));
}

// A stroke taken off the canvas draws up to its edge and no further: on a
// face larger than the canvas, the columns beyond the view stay as they were.
TEST_F(Tools, PencilDrawsNothingBeyondTheCanvas)
{
    for (int width : {64, 128}) {
        SCOPED_TRACE("a face " + std::to_string(width) + " wide");
        if (width != 64) {
            const std::string path = test_make_temp_dir("pencil-edge") + "/wide.png";
            ASSERT_TRUE(test_write_blank_image(path, 4 * width, 116));
            pello_destroy_avatar(app.avatar);
            app.avatar = pello_load_avatar(path.c_str(), nullptr);
            ASSERT_NE(app.avatar, nullptr);
        }
        app.current_tool = APP_TOOL_PENCIL;
        app.left_color = test_rgba(255, 0, 0);
        point_at(3, 3);
        qvf_mouse_button[0] = true;
        tick();
        qvf_mouse_x = 330; // over the palette column, beside canvas column 66
        tick();
        qvf_mouse_button[0] = false;
        tick();
        for (int x = 3; x < 64; x++)
            EXPECT_EQ(test_pixel(face(), x, 3), test_rgba8(app.left_color)) << "column " << x;
        EXPECT_EQ(test_painted(face()), 61) << "nothing beyond column 63";
    }
}

TEST_F(Tools, FillRunsOncePerStrokeAtItsFirstTick)
{
    // A wall down column 5 splits the face in two.
    test_fill(face(), 5, 0, 1, 58, test_rgba(0, 0, 0));
    app.current_tool = APP_TOOL_FILL;
    app.left_color = test_rgba(255, 0, 0);
    drag(TEST_LEFT, {{1, 1}, {10, 1}, {20, 30}});
    EXPECT_EQ(test_pixel(face(), 0, 57), test_rgba8(app.left_color));
    EXPECT_EQ(test_pixel(face(), 4, 0), test_rgba8(app.left_color));
    EXPECT_EQ(test_pixel(face(), 5, 9), (TestRGBA{0, 0, 0, 255}));
    EXPECT_EQ(test_pixel(face(), 6, 1).a, 0) << "moving on with the button held fills nothing more";
    EXPECT_EQ(test_pixel(face(), 20, 30).a, 0);

    // Erasing with transparent, with the right button.
    app.right_color = al_map_rgba(0, 0, 0, 0);
    drag(TEST_RIGHT, {{2, 2}});
    EXPECT_EQ(test_pixel(face(), 0, 57), (TestRGBA{0, 0, 0, 0}));
    EXPECT_EQ(test_pixel(face(), 5, 9), (TestRGBA{0, 0, 0, 255}));
}

TEST_F(Tools, ClearRunsOncePerStroke)
{
    app.current_tool = APP_TOOL_CLEAR;
    app.left_color = test_rgba(0, 0, 255);
    point_at(1, 1);
    qvf_mouse_button[0] = true;
    tick(); // press
    tick(); // the face is cleared to blue
    EXPECT_EQ(test_pixel(face(), 63, 57), test_rgba8(app.left_color));
    test_fill(face(), 7, 7, 1, 1, test_rgba(255, 255, 0));
    point_at(30, 30);
    tick();
    qvf_mouse_button[0] = false;
    tick();
    EXPECT_EQ(test_pixel(face(), 7, 7), (TestRGBA{255, 255, 0, 255})) << "not cleared a second time";

    // Clear with transparent empties the face.
    app.left_color = al_map_rgba(0, 0, 0, 0);
    drag(TEST_LEFT, {{1, 1}});
    EXPECT_EQ(test_painted(face()), 0);
}

TEST_F(Tools, ShapesDrawnWithTransparentErase)
{
    test_fill(face(), 0, 0, 64, 58, test_rgba(200, 100, 50));
    app.current_tool = APP_TOOL_FILLED_RECTANGLE;
    app.left_color = al_map_rgba(0, 0, 0, 0);
    drag(TEST_LEFT, 10, 10, 12, 11);
    EXPECT_EQ(test_painted(face()), 64 * 58 - 6);
    EXPECT_EQ(test_pixel(face(), 12, 11), (TestRGBA{0, 0, 0, 0}));
}

// Both buttons: both presses run, the right button's colour wins.
TEST_F(Tools, BothButtonsDrawWithTheRightColour)
{
    app.current_tool = APP_TOOL_PENCIL;
    app.left_color = test_rgba(255, 0, 0);
    app.right_color = test_rgba(0, 255, 0);
    point_at(4, 4);
    qvf_mouse_button[0] = qvf_mouse_button[1] = true;
    tick();
    tick();
    qvf_mouse_button[0] = qvf_mouse_button[1] = false;
    tick();
    EXPECT_EQ(test_pixel(face(), 4, 4), test_rgba8(app.right_color));
}

// Strokes go to the face being edited, and only to it.
TEST_F(Tools, StrokesChangeOnlyTheCurrentFace)
{
    app.current_face = 2;
    app.current_tool = APP_TOOL_FILLED_RECTANGLE;
    app.left_color = test_rgba(255, 0, 0);
    drag(TEST_LEFT, 0, 0, 63, 57);
    EXPECT_EQ(test_painted(face(2)), 64 * 58);
    for (int i : {0, 1, 3})
        EXPECT_EQ(test_painted(face(i)), 0) << "face " << i;
}

// A loaded face larger than the canvas keeps what lies beyond it.
TEST_F(Tools, ALargerFaceKeepsItsPixelsBeyondTheCanvas)
{
    ALLEGRO_BITMAP *image = test_bitmap(4 * 80, 70, test_rgba(9, 9, 9));
    ALLEGRO_BITMAP *big = al_create_sub_bitmap(image, 0, 0, 80, 70);
    ALLEGRO_BITMAP **slot = &app.avatar->face[0]->bitmaps->bitmap[0];
    ALLEGRO_BITMAP *own = *slot;
    *slot = big;
    app.current_tool = APP_TOOL_PENCIL;
    app.left_color = test_rgba(255, 0, 0);
    drag(TEST_LEFT, {{1, 1}});
    EXPECT_EQ(test_pixel(big, 1, 1), test_rgba8(app.left_color));
    EXPECT_EQ(test_pixel(big, 70, 65), (TestRGBA{9, 9, 9, 255}));
    EXPECT_EQ(test_pixel(big, 70, 2), (TestRGBA{9, 9, 9, 255}));
    *slot = own;
    al_destroy_bitmap(big);
    al_destroy_bitmap(image);
}

} // namespace
