// The dialogs with the real commands: the unsaved-changes question after
// New, Open, Quit and the close button, and the tags editor, each answered
// with pointer and key events the way the interface tick hands them over.
#include "tests/editor/avatar_files.h"
#include "tests/editor/command_fixture.h"
#include "tests/qvgui/element_fixtures.h"
#include "tests/qvgui/player_driver.h"

#include "editor/commands/dialogs.h"
#include "editor/screen/input.h"
#include "editor/screen/layout.h"
#include "editor/screen/screen.h"
#include "editor/commands/edit_commands.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/help_commands.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

enum Answer { SAVE = 2, DISCARD = 3, CANCEL = 4, ESCAPE = -1 };

class DialogFlow : public CommandTest {
protected:
    TestTheme box{16}, button{16}, listbox{16};
    InputDriver input;

    void SetUp() override
    {
        CommandTest::SetUp();
        if (HasFatalFailure())
            return;
        // The editor's own dialogs instead of the bare boxes.
        for (QVGUI_DIALOG **d : {&app->unsaved_dialog, &app->about_dialog, &app->tags_dialog}) {
            qvgui_destroy_dialog(*d);
            *d = nullptr;
        }
        app->box_theme = &box.theme;
        app->button_theme = &button.theme;
        app->listbox_theme = &listbox.theme;
        qvf_windows_text_to_utf8(APP_CREDIT_LINE, app->credit_line, sizeof app->credit_line);
        ASSERT_TRUE(app_build_dialogs(app));
        reset_input_state();
    }

    void TearDown() override
    {
        close_all_dialogs();
        reset_input_state();
        CommandTest::TearDown();
    }

    // The dialog on top of the stack, or null; unlike shown_dialog() it
    // leaves it open.
    QVGUI_DIALOG *on_top() const
    {
        QVGUI_DIALOG_PLAYER *p = top_player();
        for (QVGUI_DIALOG *d : {app->unsaved_dialog, app->about_dialog, app->tags_dialog})
            if (p && d->elements == p->dialog)
                return d;
        return nullptr;
    }

    // The test's input reaches the dialog just shown.
    void listen()
    {
        ASSERT_NE(top_player(), nullptr) << "a dialog is shown";
        input.attach(top_player());
    }

    void click(QVGUI_DIALOG *dialog, int index)
    {
        const QVGUI_ELEMENT &e = dialog->elements[index];
        input.click_at(e.x + e.w / 2, e.y + e.h / 2);
        qvgui_logic();
    }

    // Answers the unsaved-changes question on top.
    void answer(Answer a)
    {
        ASSERT_EQ(on_top(), app->unsaved_dialog);
        listen();
        if (a == ESCAPE) {
            input.press_key(ALLEGRO_KEY_ESCAPE, 27);
            qvgui_logic();
        } else {
            click(app->unsaved_dialog, a);
        }
    }

    void type(const std::u32string &text)
    {
        input.type(text);
        qvgui_logic();
    }
    void press(int keycode, int repeat = 1)
    {
        for (int i = 0; i < repeat; i++)
            input.press_key(keycode);
        qvgui_logic();
    }

    std::string title()
    {
        char buffer[1100];
        return app_format_window_title(app, buffer, sizeof buffer) ? buffer : "";
    }
};

// Quit and the window's close button with unsaved changes: the question's
// three answers and Escape.
TEST_F(DialogFlow, QuitAsksAndEachAnswerDoesItsPart)
{
    struct Case {
        const char *how;
        bool close_button;
        Answer answer;
        bool quits, saves;
    } cases[] = {
        {"Quit, Discard", false, DISCARD, true, false},
        {"Quit, Cancel", false, CANCEL, false, false},
        {"Quit, Escape", false, ESCAPE, false, false},
        {"Quit, Save", false, SAVE, true, true},
        {"close button, Discard", true, DISCARD, true, false},
        {"close button, Cancel", true, CANCEL, false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string name = "kept" + std::to_string(n++);
        if (app->file_path)
            al_destroy_path(app->file_path);
        app->file_path = al_create_path(file(name + ".png").c_str());
        put(1, 1, color_of(RED));
        app->modified = 3;
        qvf_quit = false;
        if (c.close_button) {
            ALLEGRO_EVENT close;
            memset(&close, 0, sizeof close);
            close.type = ALLEGRO_EVENT_DISPLAY_CLOSE;
            app_event_handler(&close, app);
            // Pressed again while the question is open: nothing more.
            app_event_handler(&close, app);
            EXPECT_EQ(qvgui_get_active_dialogs(), 1) << c.how;
        } else {
            ui_menu_proc_file_exit(0, app);
        }
        EXPECT_FALSE(qvf_quit) << c.how << ": nothing happens before the answer";
        answer(c.answer);
        EXPECT_EQ(qvgui_get_active_dialogs(), 0) << c.how << ": the question closes in every case";
        EXPECT_EQ(qvf_quit, c.quits) << c.how;
        EXPECT_EQ(al_filename_exists(file(name + ".png").c_str()), c.saves) << c.how;
        EXPECT_EQ(al_filename_exists(file(name + ".ini").c_str()), c.saves) << c.how;
        EXPECT_EQ(app->modified, c.saves ? 0 : 3) << c.how;
        EXPECT_EQ(at(1, 1), RED) << c.how << ": the avatar stays until the program ends";
    }
}

// New on an untitled avatar with changes, then Save, then the Save As file
// dialog cancelled: nothing changes. Answered with a name, the avatar is
// saved there and then replaced by a new one.
TEST_F(DialogFlow, NewThenSaveWithTheFileDialogCancelledChangesNothing)
{
    put(2, 3, color_of(GREEN));
    ASSERT_TRUE(undo_store(app));
    PELLO_AVATAR *kept = app->avatar;
    const int modified = app->modified;
    ASSERT_NE(modified, 0);

    ui_menu_proc_file_new(0, app);
    answer(SAVE); // no file name queued: the dialog is cancelled
    ASSERT_EQ(fake_file_dialogs.size(), 1u);
    EXPECT_EQ(fake_file_dialogs[0].title, "Save Avatar As");
    EXPECT_EQ(qvgui_get_active_dialogs(), 0) << "the question closes all the same";
    EXPECT_EQ(app->avatar, kept);
    EXPECT_EQ(at(2, 3), GREEN);
    EXPECT_EQ(app->modified, modified);
    EXPECT_EQ(app->file_path, nullptr);
    EXPECT_TRUE(undo_available());
    EXPECT_EQ(title(), "*Untitled - Pello Deluxe Avatar Editor");
    EXPECT_TRUE(avatar_files_in(dir).empty());

    ui_menu_proc_file_new(0, app);
    fake_file_answers.push_back(file("first"));
    answer(SAVE);
    EXPECT_TRUE(al_filename_exists(file("first.png").c_str())) << "saved under the chosen name";
    EXPECT_EQ(at(2, 3), CLEAR) << "then the new avatar";
    EXPECT_EQ(app->modified, 0);
    EXPECT_EQ(app->file_path, nullptr);
    EXPECT_FALSE(undo_available());
}

// Open with changes: Discard opens the Open file dialog while the question
// is still on the stack; Cancel opens nothing.
TEST_F(DialogFlow, OpenDiscardShowsTheOpenFileDialog)
{
    app->modified = 1;
    ui_menu_proc_file_open(0, app);
    answer(CANCEL);
    EXPECT_TRUE(fake_file_dialogs.empty());
    EXPECT_EQ(app->modified, 1);

    ui_menu_proc_file_open(0, app);
    answer(DISCARD);
    ASSERT_EQ(fake_file_dialogs.size(), 1u);
    EXPECT_EQ(fake_file_dialogs[0].title, "Open Avatar File");
    EXPECT_EQ(qvgui_get_active_dialogs(), 0);
}

// Edit Tags, a new name, Cancel: the avatar keeps its name. Okay: the name
// changes, as an unsaved change that Undo takes back.
TEST_F(DialogFlow, TagsCancelDropsTheEditsAndOkayKeepsThemAsAnUndoableChange)
{
    strcpy(app->avatar->name, "Old");
    strcpy(app->avatar->author, "Ann");
    for (int tries = 0; tries < 2; tries++) {
        const bool okay = tries == 1;
        ui_menu_proc_file_edit_tags(0, app);
        ASSERT_EQ(on_top(), app->tags_dialog);
        listen();
        click(app->tags_dialog, 2); // the Name field, cursor after "Old"
        press(ALLEGRO_KEY_BACKSPACE, 3);
        type(U"Zo\u00eb");
        EXPECT_STREQ(app->tag_name, "Zo\xc3\xab");
        EXPECT_STREQ(app->avatar->name, "Old") << "the field edits its own buffer";
        click(app->tags_dialog, okay ? 7 : 8);
        EXPECT_EQ(qvgui_get_active_dialogs(), 0);
        if (!okay) {
            EXPECT_STREQ(app->avatar->name, "Old");
            EXPECT_EQ(app->modified, 0);
            EXPECT_FALSE(undo_available());
            EXPECT_EQ(title(), "Untitled - Pello Deluxe Avatar Editor");
        }
    }
    EXPECT_STREQ(app->avatar->name, "Zo\xc3\xab");
    EXPECT_STREQ(app->avatar->author, "Ann");
    EXPECT_NE(app->modified, 0) << "Quit and New will ask";
    EXPECT_EQ(title(), "*Untitled - Pello Deluxe Avatar Editor");
    EXPECT_TRUE(undo_available());
    EXPECT_TRUE(qvf_refresh_menus_needed) << "Undo is enabled at the next tick";

    ui_menu_proc_edit_undo(0, app);
    ASSERT_NE(app->avatar, nullptr);
    EXPECT_STREQ(app->avatar->name, "Old");
    EXPECT_STREQ(app->avatar->author, "Ann");
}

// Okay without a change, and Escape, leave everything as it was.
TEST_F(DialogFlow, TagsOkayWithoutAChangeAndEscapeTakeNoSnapshot)
{
    strcpy(app->avatar->comment, "same");
    for (bool escape : {false, true}) {
        ui_menu_proc_file_edit_tags(0, app);
        listen();
        if (escape) {
            click(app->tags_dialog, 6);
            type(U"!");
            press(ALLEGRO_KEY_ESCAPE);
        } else {
            click(app->tags_dialog, 7);
        }
        EXPECT_EQ(qvgui_get_active_dialogs(), 0) << escape;
        EXPECT_STREQ(app->avatar->comment, "same") << escape;
        EXPECT_EQ(app->modified, 0) << escape;
        EXPECT_FALSE(undo_available()) << escape;
    }
}

// Text longer than the avatar keeps is cut on a character boundary: 256
// two-byte letters (512 bytes) become 127 (254 bytes) of the name's 255;
// 255 four-byte characters become 63; 1023 letters of comment fit whole.
TEST_F(DialogFlow, TagsLongerThanTheAvatarsFieldsAreCutOnCharacters)
{
    ui_menu_proc_file_edit_tags(0, app);
    listen();
    click(app->tags_dialog, 2);
    type(std::u32string(300, U'\u00e9'));
    click(app->tags_dialog, 4);
    type(std::u32string(300, U'\U0001F600'));
    click(app->tags_dialog, 6);
    type(std::u32string(1100, U'c'));
    click(app->tags_dialog, 7);
    EXPECT_EQ(ustrlen(app->avatar->name), 127);
    EXPECT_EQ(strlen(app->avatar->name), 254u);
    EXPECT_EQ(ustrlen(app->avatar->author), 63);
    EXPECT_EQ(strlen(app->avatar->author), 252u);
    EXPECT_EQ(strlen(app->avatar->comment), 1023u);

    // Saved and loaded back, the tags are the same.
    app->file_path = al_create_path(file("long.png").c_str());
    ASSERT_EQ(ui_menu_proc_file_save(0, app), 1);
    PELLO_AVATAR *again = pello_load_avatar(file("long.png").c_str(), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, app->avatar->name);
    EXPECT_STREQ(again->author, app->avatar->author);
    EXPECT_STREQ(again->comment, app->avatar->comment);
    pello_destroy_avatar(again);
}

// The avatar is gone (a failed Open from the menu) while the tags dialog is
// open: Okay has nothing to change.
TEST_F(DialogFlow, TagsOkayWithoutAnAvatarDoesNothing)
{
    ui_menu_proc_file_edit_tags(0, app);
    listen();
    EXPECT_FALSE(ui_open_avatar_file(app, file("missing.png").c_str()));
    ASSERT_EQ(app->avatar, nullptr);
    click(app->tags_dialog, 2);
    type(U"x");
    click(app->tags_dialog, 7);
    EXPECT_EQ(qvgui_get_active_dialogs(), 0);
    EXPECT_EQ(app->avatar, nullptr);
    EXPECT_FALSE(undo_available());
}

// The about box, shown without data, closes with Okay.
TEST_F(DialogFlow, AboutClosesWithOkay)
{
    ui_menu_proc_help_about(0, app);
    ASSERT_EQ(on_top(), app->about_dialog);
    EXPECT_EQ(top_player()->user_data, nullptr);
    listen();
    click(app->about_dialog, 3);
    EXPECT_EQ(qvgui_get_active_dialogs(), 0);
}

// A dialog is on screen once at most: About twice shows one box, which its
// Okay closes; Edit Tags again keeps the dialog with what was typed.
TEST_F(DialogFlow, ADialogAlreadyShownIsNotShownAgain)
{
    ui_menu_proc_help_about(0, app);
    ui_menu_proc_help_about(0, app);
    EXPECT_EQ(qvgui_get_active_dialogs(), 1);
    listen();
    click(app->about_dialog, 3);
    EXPECT_EQ(qvgui_get_active_dialogs(), 0) << "one Okay closes the about box";

    ui_menu_proc_file_edit_tags(0, app);
    listen();
    click(app->tags_dialog, 2);
    type(U"Zed");
    ui_menu_proc_file_edit_tags(0, app);
    EXPECT_EQ(qvgui_get_active_dialogs(), 1);
    EXPECT_STREQ(app->tag_name, "Zed") << "the edits typed so far stay";
    listen();
    click(app->tags_dialog, 7);
    EXPECT_EQ(qvgui_get_active_dialogs(), 0);
    EXPECT_STREQ(app->avatar->name, "Zed");
}

// With unsaved changes, a second request while the question is on screen
// only brings it forward: the answer goes to the request that asked.
TEST_F(DialogFlow, TheAnswerGoesToTheRequestThatAskedTheQuestion)
{
    struct {
        const char *how;
        QVF_MENU_PROC first, second;
        bool quits, new_avatar, open_dialog;
    } cases[] = {
        {"Quit, Quit", ui_menu_proc_file_exit, ui_menu_proc_file_exit, true, false, false},
        {"New, Open", ui_menu_proc_file_new, ui_menu_proc_file_open, false, true, false},
        {"Open, New", ui_menu_proc_file_open, ui_menu_proc_file_new, false, false, true},
        {"New, Quit", ui_menu_proc_file_new, ui_menu_proc_file_exit, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ui_menu_proc_file_new(0, app);
        put(1, 1, color_of(RED));
        app->modified = 1;
        qvf_quit = false;
        fake_file_dialogs.clear();
        c.first(0, app);
        c.second(0, app);
        EXPECT_EQ(qvgui_get_active_dialogs(), 1) << "asked once";
        answer(DISCARD);
        EXPECT_EQ(qvgui_get_active_dialogs(), 0);
        EXPECT_EQ(qvf_quit, c.quits);
        EXPECT_EQ(at(1, 1), c.new_avatar ? CLEAR : RED);
        EXPECT_EQ(fake_file_dialogs.size(), c.open_dialog ? 1u : 0u);
    }
}

// The question under the about box comes forward when asked again, and the
// about box is still there once it is answered.
TEST_F(DialogFlow, AskingAgainBringsTheQuestionForward)
{
    app->modified = 1;
    ui_menu_proc_file_exit(0, app);
    ui_menu_proc_help_about(0, app);
    ASSERT_EQ(on_top(), app->about_dialog);
    ui_menu_proc_file_exit(0, app);
    EXPECT_EQ(qvgui_get_active_dialogs(), 2);
    answer(CANCEL);
    EXPECT_FALSE(qvf_quit);
    EXPECT_EQ(qvgui_get_active_dialogs(), 1);
    EXPECT_EQ(on_top(), app->about_dialog);
    listen();
    click(app->about_dialog, 3);
    EXPECT_EQ(qvgui_get_active_dialogs(), 0);
}

// A dialog reads the mouse from its own queue, which on a busy machine runs
// ahead of the framework's button state: the button that closed the about
// box can still show as held over the picture afterwards. That press does
// not draw; the next one does.
TEST_F(DialogFlow, TheClickThatClosesADialogDoesNotDraw)
{
    app->current_tool = APP_TOOL_PENCIL;
    ui_menu_proc_help_about(0, app);
    listen();
    app_ui_logic(app);
    click(app->about_dialog, 3);
    ASSERT_EQ(qvgui_get_active_dialogs(), 0);

    qvf_mouse_x = 50;
    qvf_mouse_y = app_tool_strip_height(app) + 50;
    ASSERT_TRUE(app_pointer_on_canvas(app));
    qvf_mouse_button[0] = true;
    app_ui_logic(app);
    app_ui_logic(app);
    EXPECT_EQ(app->mode, APP_MODE_UI) << "the closing click is still held: no stroke";
    qvf_mouse_button[0] = false;
    app_ui_logic(app);
    qvf_mouse_button[0] = true;
    app_ui_logic(app);
    EXPECT_EQ(app->mode, APP_MODE_DRAW) << "a new press draws";
    qvf_mouse_button[0] = false;
    app_ui_logic(app);
}

} // namespace
