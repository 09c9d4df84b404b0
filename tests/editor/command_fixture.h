// A minimal editor for the command tests: the application state with its
// canvases and a blank avatar from New, the framework's temporary directory
// and configuration, a fresh undo history, and scripted file dialogs.
#pragma once

#include "editor/app_state.h"
#include "editor/commands/file_commands.h"
#include "editor/picture/avatar.h"
#include "editor/picture/undo.h"
#include "qvf/menu.h"
#include "qvf/qvf.h"
#include "qvgui/dialog.h"
#include "qvgui/element_proc.h"
#include "qvgui/player.h"
#include "qvgui/qvgui.h"
#include "support/test_support.h"
#include "tests/editor/fake_dialogs.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>
#include <allegro5/allegro_primitives.h>
#include <gtest/gtest.h>

#include <string>

// Each test gets a fresh APP_STATE whose avatar comes from the File > New command. SetUp must
// first make the canvases and dialogs that New and later commands use. TearDown frees what SetUp
// and the test made, and resets the shared undo counters, menus and quit flag so that tests stay
// independent.
class CommandTest : public testing::Test {
protected:
    APP_STATE *app = nullptr;
    std::string dir;

    void SetUp() override
    {
        fake_dialogs_reset();
        // The test writes its files here through file(); an empty name means the folder could not
        // be made.
        dir = test_make_temp_dir("commands");
        ASSERT_FALSE(dir.empty());
        // These globals are created only while they are null, so they are made once and kept by
        // later tests.
        if (!qvf_temp_path)
            qvf_temp_path = al_get_standard_path(ALLEGRO_TEMP_PATH);
        if (!qvf_config)
            qvf_config = al_create_config();
        ASSERT_TRUE(al_init_native_dialog_addon());
        // The undo history and its counters are globals; clearing them keeps one test's edits from
        // showing up as another test's undo steps.
        undo_remove_history();
        undo_states = redo_states = 0;
        qvf_quit = false;
        qvf_reset_menus();
        qvf_enable_menus(true);
        app = new APP_STATE();
        app->canvas = al_create_bitmap(64, 58);
        app->display_canvas = al_create_bitmap(64, 58);
        ASSERT_NE(app->canvas, nullptr);
        // The three dialogs, each a bare box: the tests see which is shown.
        static const bool toolkit = (qvgui_init(), true);  // once per program
        (void)toolkit;
        for (QVGUI_DIALOG **d : {&app->unsaved_dialog, &app->about_dialog, &app->tags_dialog}) {
            *d = qvgui_create_dialog();
            ASSERT_NE(*d, nullptr);
            // Each dialog gets one 40 by 20 box at (0, 0); shown_dialog tells the dialogs apart by
            // their element arrays, not by their content.
            qvgui_dialog_add_element(*d, nullptr, qvgui_box_proc, 0, 0, 40, 20, 0, 0, 0, 0, nullptr, nullptr,
                                     nullptr);
        }
        // New fills app->avatar, which face(), put() and at() read.
        ui_menu_proc_file_new(0, app);
        ASSERT_NE(app->avatar, nullptr);
    }

    // The dialog on top of the stack, or null; closes every shown dialog.
    QVGUI_DIALOG *shown_dialog()
    {
        QVGUI_DIALOG *top = nullptr;
        if (qvgui_get_active_dialogs() > 0) {
            // The last player is the topmost dialog; its element array is compared with each
            // dialog's elements to find out which of the three is shown.
            QVGUI_ELEMENT *elements = qvgui_dialog_player[qvgui_dialog_players - 1]->dialog;
            for (QVGUI_DIALOG *d : {app->unsaved_dialog, app->about_dialog, app->tags_dialog})
                if (d->elements == elements)
                    top = d;
        }
        // Closing all three empties the stack, so a second call returns null; TearDown relies on
        // this to hide the dialogs before it destroys them.
        for (QVGUI_DIALOG *d : {app->unsaved_dialog, app->about_dialog, app->tags_dialog})
            qvgui_close_dialog(d);
        return top;
    }

    void TearDown() override
    {
        // The clipboard and float bitmaps stay null unless the test made them, hence the check.
        for (ALLEGRO_BITMAP *b : {app->canvas, app->display_canvas, app->clipboard, app->float_bitmap,
                                  app->float_background})
            if (b)
                al_destroy_bitmap(b);
        shown_dialog();
        for (QVGUI_DIALOG *d : {app->unsaved_dialog, app->about_dialog, app->tags_dialog})
            qvgui_destroy_dialog(d);
        pello_destroy_avatar(app->avatar);
        if (app->file_path)
            al_destroy_path(app->file_path);
        if (app->image_path)
            al_destroy_path(app->image_path);
        if (app->menu_bar)
            al_destroy_menu(app->menu_bar);  // with its submenus
        qvf_reset_menus();
        // Cleared so that a menu refresh flagged during this test does not carry into the next
        // one.
        qvf_refresh_menus_needed = false;
        delete app;
        undo_remove_history();
        undo_states = redo_states = 0;
        qvf_quit = false;
    }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    ALLEGRO_BITMAP *face(int i = -1) const
    {
        // A negative index picks the current face: with current_face 2, face() and face(-1) both
        // return face 2.
        return pello_avatar_face_bitmap(app->avatar, i < 0 ? app->current_face : i);
    }

    // Writes one pixel into a face, unblended.
    void put(int x, int y, ALLEGRO_COLOR c, int face_index = -1)
    {
        ALLEGRO_STATE s;
        // Saving and restoring the target keeps the put from changing the drawing target that the
        // code under test uses.
        al_store_state(&s, ALLEGRO_STATE_TARGET_BITMAP);
        al_set_target_bitmap(face(face_index));
        al_put_pixel(x, y, c);
        al_restore_state(&s);
    }

    TestRGBA at(int x, int y, int face_index = -1) const { return test_pixel(face(face_index), x, y); }
};

// The expected pixel values compared with at(); color_of turns them into colours for put().
inline const TestRGBA CLEAR{0, 0, 0, 0};
inline const TestRGBA RED{255, 0, 0, 255};
inline const TestRGBA GREEN{0, 255, 0, 255};
inline const TestRGBA BLUE{0, 0, 255, 255};

inline ALLEGRO_COLOR color_of(TestRGBA c)
{
    return al_map_rgba(c.r, c.g, c.b, c.a);
}
