// Interface mode: the shortcut rows that need no command, clicks on the tool
// strip and the preview row, and the editor's event handler.
#include "editor/screen/input.h"
#include "editor_state.h"
#include "qvgui/dialog.h"
#include "qvgui/element_proc.h"
#include "qvgui/player.h"
#include "qvgui/qvgui.h"

namespace {

using Shortcuts = EditorState;

// Each row begins with cleared key flags and empty undo and redo histories, then presses its keys
// in one tick. Face changes wrap over four faces: Left on face 0 gives 3, and Right on face 3
// gives 0. Left and Right together cancel out. Digit n selects tool n - 1, so 9 gives 8. When
// several digits are pressed, the highest wins: 7, 3 and 5 give tool 6.
TEST_F(Shortcuts, FaceAndToolKeys)
{
    struct {
        const char *name;
        std::vector<int> keys;
        int face_before, tool_before;
        int face_after, tool_after;
        std::vector<int> consumed;  // flags cleared afterwards
        std::vector<int> left_held; // flags still set afterwards
    } cases[] = {
        {"Left on face 0 gives face 3", {ALLEGRO_KEY_LEFT}, 0, 0, 3, 0, {ALLEGRO_KEY_LEFT}, {}},
        {"Left on face 2 gives face 1", {ALLEGRO_KEY_LEFT}, 2, 0, 1, 0, {ALLEGRO_KEY_LEFT}, {}},
        {"Right on face 3 gives face 0", {ALLEGRO_KEY_RIGHT}, 3, 0, 0, 0, {ALLEGRO_KEY_RIGHT}, {}},
        {"Right on face 1 gives face 2", {ALLEGRO_KEY_RIGHT}, 1, 0, 2, 0, {ALLEGRO_KEY_RIGHT}, {}},
        {"Left and Right in one tick", {ALLEGRO_KEY_LEFT, ALLEGRO_KEY_RIGHT}, 0, 0, 0, 0,
         {ALLEGRO_KEY_LEFT, ALLEGRO_KEY_RIGHT}, {}},
        {"digit 1 selects the pencil", {ALLEGRO_KEY_1}, 0, 5, 0, 0, {ALLEGRO_KEY_1}, {}},
        {"digit 9 selects Select", {ALLEGRO_KEY_9}, 0, 0, 0, 8, {ALLEGRO_KEY_9}, {}},
        {"the highest of several digits wins", {ALLEGRO_KEY_7, ALLEGRO_KEY_3, ALLEGRO_KEY_5}, 0, 0, 0, 6,
         {ALLEGRO_KEY_3, ALLEGRO_KEY_5, ALLEGRO_KEY_7}, {}},
        {"keypad digits are not tool keys", {ALLEGRO_KEY_PAD_4}, 0, 1, 0, 1, {}, {ALLEGRO_KEY_PAD_4}},
        {"Ctrl + Left is a turn, not a face change", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_LEFT}, 1, 0, 1, 0,
         {ALLEGRO_KEY_LEFT}, {ALLEGRO_KEY_LCTRL}},
        {"Ctrl + Right is a turn, not a face change", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_RIGHT}, 1, 0, 1, 0,
         {ALLEGRO_KEY_RIGHT}, {ALLEGRO_KEY_LCTRL}},
        {"the right Control key is not Ctrl", {ALLEGRO_KEY_RCTRL, ALLEGRO_KEY_LEFT}, 1, 0, 0, 0,
         {ALLEGRO_KEY_LEFT}, {ALLEGRO_KEY_RCTRL}},
        {"digits work with Ctrl held", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_4}, 0, 0, 0, 3, {ALLEGRO_KEY_4}, {}},
        {"Ctrl + Z with nothing to undo stays pending", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_Z}, 0, 0, 0, 0, {},
         {ALLEGRO_KEY_Z}},
        {"Ctrl + B with nothing to redo stays pending", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_B}, 0, 0, 0, 0, {},
         {ALLEGRO_KEY_B}},
    };
    for (const auto &c : cases) {
        // Without this, a flag still set by an earlier row, such as the left Control key, would
        // turn this row's keys into a Ctrl combination.
        memset(qvf_key, 0, sizeof(qvf_key));
        undo_reset(&app);  // the turns of earlier rows made steps to undo
        // Keeps the rows that expect nothing to redo independent of earlier rows.
        redo_reset();
        app.current_face = c.face_before;
        app.current_tool = c.tool_before;
        press_keys(c.keys);
        EXPECT_EQ(app.current_face, c.face_after) << c.name;
        EXPECT_EQ(app.current_tool, c.tool_after) << c.name;
        for (int k : c.consumed)
            EXPECT_FALSE(qvf_key[k]) << c.name << ": key " << k << " consumed";
        for (int k : c.left_held)
            EXPECT_TRUE(qvf_key[k]) << c.name << ": key " << k << " still set";
    }
}

// The red 4 x 4 block at (10, 10) is selected, then dragged by (+20, 0) into a float. Changing the
// face must paste the float onto face 0 first, so (30, 10) turns red and (10, 10) is left
// transparent. Face 1 stays blank.
TEST_F(Shortcuts, ChangingTheFaceCommitsTheFloat)
{
    test_fill(face(), 10, 10, 4, 4, test_rgba(255, 0, 0));
    app.current_tool = APP_TOOL_SELECT;
    drag(TEST_LEFT, 10, 10, 14, 14);
    drag(TEST_LEFT, {{11, 11}, {31, 11}});
    ASSERT_NE(app.float_bitmap, nullptr);
    press_keys({ALLEGRO_KEY_RIGHT});
    EXPECT_EQ(app.current_face, 1);
    EXPECT_EQ(app.float_bitmap, nullptr);
    EXPECT_FALSE(app.selection);
    EXPECT_EQ(test_pixel(face(0), 30, 10), (TestRGBA{255, 0, 0, 255}));
    EXPECT_EQ(test_pixel(face(0), 10, 10).a, 0);
    EXPECT_EQ(test_painted(face(1)), 0);
}

// With no avatar, the face and tool keys are not handled and their flags stay set. F1 is still
// consumed.
TEST_F(Shortcuts, WithoutAnAvatarOnlyFileAndHelpKeysAreLookedAt)
{
    pello_destroy_avatar(app.avatar);
    app.avatar = nullptr;
    app.current_tool = 2;
    press_keys({ALLEGRO_KEY_LEFT, ALLEGRO_KEY_5, ALLEGRO_KEY_F1});
    EXPECT_EQ(app.current_face, 0);
    EXPECT_EQ(app.current_tool, 2);
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_LEFT]) << "kept until the key is released";
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_5]);
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_F1]) << "Help needs no avatar";
}

// A press with the rectangle tool enters draw mode. Keys pressed during the stroke keep their
// flags, so they only take effect once the button is released and the editor is back in interface
// mode.
TEST_F(Shortcuts, NoShortcutsDuringAStroke)
{
    app.current_tool = APP_TOOL_RECTANGLE;
    point_at(5, 5);
    qvf_mouse_button[0] = true;
    tick();
    ASSERT_EQ(app.mode, APP_MODE_DRAW);
    press_keys({ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_2});
    EXPECT_EQ(app.current_face, 0);
    EXPECT_EQ(app.current_tool, APP_TOOL_RECTANGLE);
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_RIGHT]);
    qvf_mouse_button[0] = false;
    tick();
    tick();
    // Digit 2 selects tool index 1, which is the one this test names APP_TOOL_LINE.
    EXPECT_EQ(app.current_face, 1) << "handled once the stroke is over";
    EXPECT_EQ(app.current_tool, APP_TOOL_LINE);
}

using Pointer = EditorState;

// Tool strip cells are 32 wide; right of the ninth cell is still Select,
// and a pointer over the bar left of the picture is the first tool.
TEST_F(Pointer, ToolStripClicks)
{
    // The cell is x / 32, clamped to 0..8: x 70 gives 2, x 287 gives 8, and x 300 or 407 also give
    // 8. Any negative x gives 0. A pointer without a held button, or one at y 32 over the canvas,
    // leaves the tool at 7.
    struct {
        int x, y;
        bool held;
        int tool;
    } cases[] = {
        {0, 0, true, 0},     {31, 5, true, 0},  {32, 5, true, 1},   {70, 31, true, 2},
        {287, 10, true, 8},  {300, 10, true, 8}, {407, 10, true, 8}, {-5, 10, true, 0},
        {-31, 10, true, 0},  {-32, 10, true, 0}, {-500, 10, true, 0}, {100, 10, false, 7},
        {100, 32, true, 7}, // the canvas starts at y = T
    };
    for (const auto &c : cases) {
        // Tool 7 is the baseline, so an ignored click shows up as 7.
        app.current_tool = 7;
        qvf_mouse_x = c.x;
        qvf_mouse_y = c.y;
        qvf_mouse_button[0] = c.held;
        tick();
        // Releasing and ticking again makes the next row's press a new click rather than a
        // continued hold.
        qvf_mouse_button[0] = false;
        tick();
        EXPECT_EQ(app.current_tool, c.tool) << "x " << c.x << ", y " << c.y;
        // Whatever the position, the tool index must stay within the nine tools.
        EXPECT_GE(app.current_tool, 0);
        EXPECT_LE(app.current_tool, 8);
    }
}

// The 2 x 2 red block at the origin is selected and moved 5 pixels right into a float. A click at
// x 40 (cell 1) switches to the line tool, and the float must be pasted so that (5, 0) is red.
TEST_F(Pointer, ToolStripClickCommitsTheFloat)
{
    test_fill(face(), 0, 0, 2, 2, test_rgba(255, 0, 0));
    app.current_tool = APP_TOOL_SELECT;
    drag(TEST_LEFT, 0, 0, 2, 2);
    drag(TEST_LEFT, {{0, 0}, {5, 0}});
    ASSERT_NE(app.float_bitmap, nullptr);
    qvf_mouse_x = 40;
    qvf_mouse_y = 10;
    qvf_mouse_button[0] = true;
    tick();
    EXPECT_EQ(app.current_tool, APP_TOOL_LINE);
    EXPECT_EQ(app.float_bitmap, nullptr);
    EXPECT_EQ(test_pixel(face(), 5, 0), (TestRGBA{255, 0, 0, 255}));
}

// The preview row starts below y = T + 13 + 5F (335) and has four slots of
// width S = 80.
TEST_F(Pointer, PreviewRowClicks)
{
    // The slot is x / S, so x = 2S + 1 gives face 2. Negative x gives 0. At x = 4S, past the
    // fourth slot, the face stays 1. y 335 is not below the row's top edge, so it also leaves face
    // 1.
    struct {
        int x, y;
        bool held;
        int face;
    } cases[] = {
        {2 * S + 1, 340, true, 2}, {0, 336, true, 0},    {S - 1, 400, true, 0}, {S, 400, true, 1},
        {4 * S - 1, 420, true, 3}, {4 * S, 420, true, 1}, {2 * S + 1, 335, true, 1},
        {2 * S + 1, 340, false, 1}, {-S - 1, 340, true, 0}, {-1000, 400, true, 0},
    };
    for (const auto &c : cases) {
        // Face 1 is the baseline, so an ignored click shows up as 1.
        app.current_face = 1;
        qvf_mouse_x = c.x;
        qvf_mouse_y = c.y;
        qvf_mouse_button[0] = c.held;
        tick();
        qvf_mouse_button[0] = false;
        EXPECT_EQ(app.current_face, c.face) << "x " << c.x << ", y " << c.y;
    }
}

// Without an avatar, a click where the preview row would be changes no face, and a press on the
// canvas starts no stroke.
TEST_F(Pointer, NoPreviewRowWithoutAnAvatar)
{
    pello_destroy_avatar(app.avatar);
    app.avatar = nullptr;
    qvf_mouse_x = 2 * S + 1;
    qvf_mouse_y = 340;
    qvf_mouse_button[0] = true;
    tick();
    EXPECT_EQ(app.current_face, 0);
    // The button is still held from the earlier press, so this tick would begin a stroke if the
    // editor allowed one.
    point_at(10, 10);
    tick();
    EXPECT_EQ(app.mode, APP_MODE_UI) << "no stroke without an avatar";
}

using EventHandler = EditorState;

// The close button goes to the exit command, never straight to the
// framework (which would quit at once): with unsaved changes it asks first,
// and while a dialog is open it does nothing. Other events reach the
// framework.
TEST_F(EventHandler, CloseIsTheEditorsAndEverythingElseTheFrameworks)
{
    // The close event takes three paths in turn. With unsaved changes it opens the question and
    // records APP_UNSAVED_QUIT. While any dialog is open it is ignored. With no changes and no
    // dialog it sets qvf_quit.
    ASSERT_FALSE(qvf_quit);
    // The static initialiser runs qvgui_init only once per process, however often this test runs.
    static const bool toolkit = (qvgui_init(), true);
    (void)toolkit;
    app.unsaved_dialog = qvgui_create_dialog();
    ASSERT_NE(app.unsaved_dialog, nullptr);
    // One box element gives the dialog content, so opening it counts as an active dialog.
    qvgui_dialog_add_element(app.unsaved_dialog, nullptr, qvgui_box_proc, 0, 0, 40, 20, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr);
    ALLEGRO_EVENT event;
    memset(&event, 0, sizeof(event));
    event.type = ALLEGRO_EVENT_DISPLAY_CLOSE;
    event.display.source = qvf_display;
    app.modified = 1;
    // Starting from -1 shows that the handler itself set the quit action.
    app.unsaved_action = -1;
    app_event_handler(&event, &app);
    EXPECT_FALSE(qvf_quit);
    EXPECT_EQ(app.unsaved_action, APP_UNSAVED_QUIT);
    EXPECT_EQ(qvgui_get_active_dialogs(), 1) << "the unsaved-changes question";
    app.modified = 0;
    app_event_handler(&event, &app);
    EXPECT_FALSE(qvf_quit) << "nothing while a dialog is open";
    EXPECT_EQ(qvgui_get_active_dialogs(), 1);
    qvgui_close_dialog(app.unsaved_dialog);
    ASSERT_EQ(qvgui_get_active_dialogs(), 0);
    app_event_handler(&event, &app);
    EXPECT_TRUE(qvf_quit) << "no changes: the editor ends";
    // Cleared so the rest of this test and later tests do not start in a quitting state.
    qvf_quit = false;
    qvgui_destroy_dialog(app.unsaved_dialog);
    app.unsaved_dialog = nullptr;

    // Key events are passed on to the framework, which records them in qvf_key.
    memset(&event, 0, sizeof(event));
    event.type = ALLEGRO_EVENT_KEY_DOWN;
    event.keyboard.keycode = ALLEGRO_KEY_H;
    app_event_handler(&event, &app);
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_H]);

    memset(&event, 0, sizeof(event));
    event.type = ALLEGRO_EVENT_MOUSE_BUTTON_DOWN;
    // Allegro numbers mouse buttons from 1, so button 2 lands in qvf_mouse_button[1].
    event.mouse.button = 2;
    app_event_handler(&event, &app);
    EXPECT_TRUE(qvf_mouse_button[1]);
}

} // namespace
