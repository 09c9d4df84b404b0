// The shortcut rows that run commands, read from the key state at an
// interface tick, and the snapshots strokes take.
#include "editor/app_state.h"
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/screen/input.h"
#include "editor/picture/undo.h"
#include "editor_state.h"
#include "qvgui/dialog.h"
#include "qvgui/element_proc.h"
#include "qvgui/player.h"
#include "qvgui/qvgui.h"
#include "tests/editor/fake_dialogs.h"

#include <functional>

namespace {

// The expected pixel after a command moves the red dot, and an empty pixel.
const TestRGBA RED_PIXEL{255, 0, 0, 255};
const TestRGBA NOTHING{0, 0, 0, 0};

// Fixture that gives each test a temporary directory and three dialogs the commands can open, and
// brings up the dialog toolkit.
class ShortcutCommands : public EditorState {
protected:
    std::string dir;
    void SetUp() override
    {
        EditorState::SetUp();
        fake_dialogs_reset();
        dir = test_make_temp_dir("shortcuts");
        qvf_quit = false;
        // The static initializer calls qvgui_init only on the first SetUp in the process; later
        // tests reuse it.
        static const bool toolkit = (qvgui_init(), true);
        (void)toolkit;
        // Each dialog gets a 40 by 20 box element; the Ctrl+Q test checks that the unsaved dialog
        // becomes active.
        for (QVGUI_DIALOG **d : {&app.unsaved_dialog, &app.about_dialog, &app.tags_dialog}) {
            *d = qvgui_create_dialog();
            ASSERT_NE(*d, nullptr);
            qvgui_dialog_add_element(*d, nullptr, qvgui_box_proc, 0, 0, 40, 20, 0, 0, 0, 0, nullptr, nullptr,
                                     nullptr);
        }
    }
    // The dialogs are closed before they are destroyed, and the file path set by a test is freed
    // and cleared.
    void TearDown() override
    {
        for (QVGUI_DIALOG *d : {app.unsaved_dialog, app.about_dialog, app.tags_dialog}) {
            qvgui_close_dialog(d);
            qvgui_destroy_dialog(d);
        }
        if (app.file_path)
            al_destroy_path(app.file_path);
        app.file_path = nullptr;
        qvf_quit = false;
        EditorState::TearDown();
    }
    TestRGBA at(int x, int y) { return test_pixel(face(), x, y); }
};

// A red pixel at (10, 20) of face 0; then the keys are held for one tick.
TEST_F(ShortcutCommands, RowsRunTheirCommands)
{
    // Mirroring sends x 10 to 63 - 10 = 53 on the 64-wide face; flipping sends y 20 to 57 - 20 =
    // 37 on the 58-high face.
    struct Case {
        const char *name;
        std::vector<int> keys;
        int x, y;                  // where the red pixel is afterwards, -1 when gone
        const char *dialog;        // the file dialog asked for, or null
        int consumed;              // a key whose flag the row cleared, or 0
        int held;                  // a key whose flag stays set, or 0
    } cases[] = {
        {"S alone shifts down", {ALLEGRO_KEY_S}, 10, 21, nullptr, ALLEGRO_KEY_S, 0},
        {"Ctrl + S saves and does not shift", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_S}, 10, 20, nullptr, ALLEGRO_KEY_S,
         ALLEGRO_KEY_LCTRL},
        {"W shifts up", {ALLEGRO_KEY_W}, 10, 19, nullptr, ALLEGRO_KEY_W, 0},
        {"A shifts left", {ALLEGRO_KEY_A}, 9, 20, nullptr, ALLEGRO_KEY_A, 0},
        {"with the right Control key A still shifts left", {ALLEGRO_KEY_RCTRL, ALLEGRO_KEY_A}, 9, 20, nullptr,
         ALLEGRO_KEY_A, 0},
        {"D shifts right", {ALLEGRO_KEY_D}, 11, 20, nullptr, ALLEGRO_KEY_D, 0},
        {"H mirrors", {ALLEGRO_KEY_H}, 53, 20, nullptr, ALLEGRO_KEY_H, 0},
        {"V flips", {ALLEGRO_KEY_V}, 10, 37, nullptr, ALLEGRO_KEY_V, 0},
        {"Ctrl + Right turns clockwise", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_RIGHT}, 40, 7, nullptr, ALLEGRO_KEY_RIGHT,
         0},
        {"Ctrl + Left turns counter-clockwise", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_LEFT}, 23, 50, nullptr,
         ALLEGRO_KEY_LEFT, 0},
        {"Ctrl + X cuts", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_X}, -1, -1, nullptr, ALLEGRO_KEY_X, 0},
        {"Ctrl + C copies", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_C}, 10, 20, nullptr, ALLEGRO_KEY_C, 0},
        {"Ctrl + N starts anew", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_N}, -1, -1, nullptr, ALLEGRO_KEY_N, 0},
        {"Ctrl + A is Save As", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_A}, 10, 20, "Save Avatar As", ALLEGRO_KEY_A, 0},
        {"Ctrl + O opens", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_O}, 10, 20, "Open Avatar File", ALLEGRO_KEY_O, 0},
        {"Ctrl + L loads an image", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_L}, 10, 20, "Load Image", ALLEGRO_KEY_L, 0},
        {"with the right Control key Z does nothing", {ALLEGRO_KEY_RCTRL, ALLEGRO_KEY_Z}, 10, 20, nullptr, 0,
         ALLEGRO_KEY_Z},
        {"Ctrl + Shift + S is Save As", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_LSHIFT, ALLEGRO_KEY_S}, 10, 20,
         "Save Avatar As", ALLEGRO_KEY_S, 0},
        {"Ctrl + right Shift + S is Save As", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_RSHIFT, ALLEGRO_KEY_S}, 10, 20,
         "Save Avatar As", ALLEGRO_KEY_S, 0},
        // Redo with nothing to redo: the key waits, and it does not undo.
        {"Ctrl + Shift + Z does not undo", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_LSHIFT, ALLEGRO_KEY_Z}, 10, 20, nullptr, 0,
         ALLEGRO_KEY_Z},
        {"Shift + S still shifts down", {ALLEGRO_KEY_LSHIFT, ALLEGRO_KEY_S}, 10, 21, nullptr, ALLEGRO_KEY_S, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no keys held, no recorded file dialogs and a new picture; with
        // modified at 0, starting anew opens no question dialog.
        memset(qvf_key, 0, sizeof(qvf_key));
        fake_dialogs_reset();
        app.modified = 0;
        ui_menu_proc_file_new(0, &app);
        ASSERT_EQ(qvgui_get_active_dialogs(), 0);
        // Because a file path is set, Ctrl+S saves straight to saved.png with no dialog, which is
        // why only that case finds the file.
        app.file_path = al_create_path((dir + "/saved.png").c_str());
        test_fill(face(), 10, 20, 1, 1, test_rgba(255, 0, 0));
        // One snapshot is stored so the Z cases can check that undo did not run and the count
        // stays at 1.
        ASSERT_TRUE(undo_store(&app));  // something to undo
        app.modified = 0;
        press_keys(c.keys);

        if (c.x >= 0) {
            EXPECT_EQ(at(c.x, c.y), RED_PIXEL);
        } else {
            EXPECT_EQ(test_painted(face()), 0);
        }
        if (c.dialog) {
            ASSERT_EQ(fake_file_dialogs.size(), 1u);
            EXPECT_EQ(fake_file_dialogs[0].title, c.dialog);
        } else {
            EXPECT_TRUE(fake_file_dialogs.empty());
        }
        if (c.consumed) {
            EXPECT_FALSE(qvf_key[c.consumed]) << "consumed";
        }
        if (c.held) {
            EXPECT_TRUE(qvf_key[c.held]) << "left alone";
        }
        // Only the Ctrl+S case is expected to write the file and leave modified at 0.
        const bool saved = strcmp(c.name, "Ctrl + S saves and does not shift") == 0;
        EXPECT_EQ(al_filename_exists((dir + "/saved.png").c_str()), saved);
        if (saved) {
            EXPECT_EQ(app.modified, 0);
        }
        if (strcmp(c.name, "with the right Control key Z does nothing") == 0 ||
            strcmp(c.name, "Ctrl + Shift + Z does not undo") == 0) {
            EXPECT_EQ(undo_states, 1) << "no undo";
        }
        // Files named saved with these endings are removed so that later cases do not find one.
        unlink((dir + "/saved.png").c_str());
        unlink((dir + "/saved.ini").c_str());
        unlink((dir + "/saved.qva").c_str());
        if (app.file_path)
            al_destroy_path(app.file_path);
        app.file_path = nullptr;
    }
}

// Ctrl+V before any copy makes no selection; after Ctrl+C copies the 2 by 2 red block, Ctrl+V
// makes a floating selection.
TEST_F(ShortcutCommands, CtrlQQuitsAndCtrlVPastes)
{
    test_fill(face(), 0, 0, 2, 2, test_rgba(255, 0, 0));
    press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_V});
    EXPECT_FALSE(app.selection) << "nothing to paste yet";
    // Clearing all key flags between chords makes each one a fresh press.
    memset(qvf_key, 0, sizeof(qvf_key));
    press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_C});
    memset(qvf_key, 0, sizeof(qvf_key));
    press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_V});
    EXPECT_TRUE(app.selection);
    EXPECT_NE(app.float_bitmap, nullptr);
    memset(qvf_key, 0, sizeof(qvf_key));
    press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_Q});
    // The paste counts as an unsaved change, so Ctrl+Q opens the unsaved dialog and does not quit;
    // once modified is cleared, it quits.
    EXPECT_FALSE(qvf_quit) << "the paste is an unsaved change";
    EXPECT_EQ(qvgui_get_active_dialogs(), 1) << "the question is asked";
    qvgui_close_dialog(app.unsaved_dialog);
    app.modified = 0;
    memset(qvf_key, 0, sizeof(qvf_key));
    press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_Q});
    EXPECT_TRUE(qvf_quit);
}

// Undo and Redo keys pressed while nothing is available are kept and take
// effect once something is.
TEST_F(ShortcutCommands, UndoAndRedoKeysWaitUntilSomethingIsAvailable)
{
    // With no snapshot, Ctrl+Z stays pending instead of being consumed.
    press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_Z});
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_Z]) << "pending";
    ASSERT_TRUE(undo_store(&app));
    test_fill(face(), 3, 3, 1, 1, test_rgba(255, 0, 0));
    // The next tick finds a snapshot and undoes the red pixel, moving the single state from undo
    // to redo.
    tick();  // the key is still down
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_Z]);
    EXPECT_EQ(at(3, 3), NOTHING) << "undone";
    EXPECT_EQ(undo_states, 0);
    ASSERT_EQ(redo_states, 1);

    memset(qvf_key, 0, sizeof(qvf_key));
    // The redo state from the undo above is dropped, so Ctrl+B has nothing to redo when pressed.
    redo_reset();
    press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_B});
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_B]) << "pending";
    ASSERT_TRUE(undo_store(&app));
    // Undoing through the menu procedure creates the redo state that the pending Ctrl+B then uses
    // on the tick.
    ui_menu_proc_edit_undo(0, &app);
    tick();
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_B]);
    EXPECT_EQ(redo_states, 0) << "redone";
}

// Ctrl+Y and Ctrl+Shift+Z redo as Ctrl+B does.
TEST_F(ShortcutCommands, RedoKeysOfOtherProgramsRedo)
{
    const struct {
        const char *name;
        std::vector<int> keys;
    } cases[] = {
        {"Ctrl + B", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_B}},
        {"Ctrl + Y", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_Y}},
        {"Ctrl + Shift + Z", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_LSHIFT, ALLEGRO_KEY_Z}},
        {"Ctrl + right Shift + Z", {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_RSHIFT, ALLEGRO_KEY_Z}},
    };
    // Each case undoes a red pixel with Ctrl+Z and then redoes it with its own chord, leaving one
    // undo state and no redo state.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        memset(qvf_key, 0, sizeof(qvf_key));
        app.modified = 0;
        ui_menu_proc_file_new(0, &app);
        ASSERT_TRUE(undo_store(&app));
        test_fill(face(), 3, 3, 1, 1, test_rgba(255, 0, 0));
        press_keys({ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_Z});
        ASSERT_EQ(at(3, 3), NOTHING) << "undone";
        ASSERT_EQ(redo_states, 1);
        memset(qvf_key, 0, sizeof(qvf_key));
        press_keys(c.keys);
        EXPECT_EQ(at(3, 3), RED_PIXEL) << "redone";
        EXPECT_EQ(redo_states, 0);
        EXPECT_EQ(undo_states, 1);
    }
}

// A stroke with any tool but Select takes a snapshot at its press, even one
// that changes nothing; a Select stroke takes none.
TEST_F(ShortcutCommands, StrokesTakeSnapshotsExceptSelect)
{
    // The starting left colour is transparent, so filling transparent onto transparent changes no
    // pixel but still takes a snapshot and marks the picture modified.
    ASSERT_EQ(test_rgba8(app.left_color).a, 0);
    app.current_tool = APP_TOOL_FILL;
    drag(TEST_LEFT, 5, 5, 5, 5);  // transparent onto transparent
    EXPECT_EQ(test_painted(face()), 0);
    EXPECT_EQ(undo_states, 1);
    EXPECT_EQ(app.modified, 1);

    app.current_tool = APP_TOOL_SELECT;
    // A Select stroke makes a marquee but leaves the snapshot count and the modified flag
    // unchanged.
    drag(TEST_LEFT, 5, 5, 20, 20);
    EXPECT_TRUE(app.selection);
    EXPECT_EQ(undo_states, 1);
    EXPECT_EQ(app.modified, 1);
}

}  // namespace
