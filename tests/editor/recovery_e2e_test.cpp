// Unsaved work after a crash, in the built editor on a private X server: an
// avatar is drawn on, its work is written into the history, the editor is
// killed with SIGKILL, and the next start (with the avatar on its command
// line) asks about it over the editor's screen. Recover brings the drawing
// back as unsaved changes that Save writes to the file; Discard leaves the
// old file and no history; a kill in the middle of a stroke loses that
// stroke only.
#include "editor/app_state.h"
#include "editor/commands/dialogs.h"
#include "editor/commands/recovery_commands.h"
#include "qvgui/qvgui.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/saved_avatar_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

const TestRGBA BLACK{0, 0, 0, 255};

class RecoveryEndToEnd : public SavedAvatarSession {
protected:
    std::string tmp;    // the editors' temporary-files folder
    APP_STATE layout{}; // the themes, for the question's place on the screen
    unsigned box_rgb = 0;

    void SetUp() override
    {
        const std::string data = test_data_dir();
        ALLEGRO_BITMAP *box = al_load_bitmap((data + "/theme_box.png").c_str());
        ASSERT_NE(box, nullptr);
        box_rgb = session_rgb(al_get_pixel(box, al_get_bitmap_width(box) / 2, al_get_bitmap_height(box) / 2));
        al_destroy_bitmap(box);
        layout.box_theme = qvgui_load_theme((data + "/box_theme.ini").c_str(), 0);
        layout.button_theme = qvgui_load_theme((data + "/button_theme.ini").c_str(), 0);
        ASSERT_NE(layout.button_theme, nullptr);
        ASSERT_NO_FATAL_FAILURE(SavedAvatarSession::SetUp());
        tmp = test_make_temp_dir("recovery-e2e-tmp");
        ASSERT_FALSE(tmp.empty());
    }

    void TearDown() override
    {
        SavedAvatarSession::TearDown();
        for (QVGUI_THEME *t : {layout.box_theme, layout.button_theme})
            if (t)
                qvgui_destroy_theme(t);
    }

    std::vector<std::string> env() const { return {"TMPDIR=" + tmp}; }

    std::set<std::string> histories() const
    {
        std::set<std::string> out;
        for (const std::string &name : test_dir_entries(tmp))
            if (name.compare(0, 23, "pld-avatar-editor-undo-") == 0)
                out.insert(tmp + "/" + name + "/");
        return out;
    }

    // Waits until a history holds `file` (the record, or a snapshot);
    // the history's path into *history.
    bool wait_for_history_file(const std::string &file, std::string *history, double seconds = 60)
    {
        const double limit = test_now() + seconds;
        do {
            for (const std::string &h : histories())
                if (access((h + file).c_str(), F_OK) == 0) {
                    *history = h;
                    return true;
                }
            usleep(50000);
        } while (test_now() < limit);
        return false;
    }

    void start_on_avatar()
    {
        ASSERT_TRUE(avatar_write_image(dir + "/av.png", 256, 58));
        ASSERT_NO_FATAL_FAILURE(start("av.png", env()));
        ASSERT_TRUE(test_wait_for_focus(child.pid, title, 30));
        // Black for the left button, seen in its swatch before drawing.
        pick(1, 0);
        ASSERT_TRUE(wait_for_screen([&] { return at(338, T + 16) == 0; })) << "black is picked";
    }

    // A dot of black at canvas pixel (10, 10), then the work in the history.
    void draw_and_wait_for_the_work(std::string *history)
    {
        click_canvas(10, 10);
        ASSERT_TRUE(retitled("*av.png")) << "the dot is an unsaved change";
        ASSERT_TRUE(wait_for_history_file("recovery", history)) << "the work is written a little later";
    }

    void kill_editor()
    {
        kill(child.pid, SIGKILL);
        TestRun run;
        ASSERT_TRUE(test_wait(child, 30, &run));
        child.pid = -1;
    }

    // Starts again on av.png: untitled until the question is answered.
    void restart()
    {
        ASSERT_NO_FATAL_FAILURE(start_editor({path()}, "Untitled", env()));
        ASSERT_TRUE(test_wait_for_focus(child.pid, title, 30));
    }

    // Waits for the recovery question about av.png, shown over the editor's
    // screen (the tool strip at the top left); returns its layout.
    QVGUI_DIALOG *wait_for_question()
    {
        QVGUI_DIALOG *question = app_create_recover_dialog(&layout, path().c_str(), session_area_w - 32);
        if (!question)
            return nullptr;
        qvgui_center_dialog(question, session_area_w, session_area_h);
        const QVGUI_ELEMENT &box = question->elements[0];
        const bool shown = wait_for_screen([&] { return screen.at(box.x + 5, box.y + box.h / 2) == box_rgb; });
        EXPECT_TRUE(shown) << "the question is shown";
        EXPECT_EQ(screen.at(3, 3), strip_rgb) << "over the editor's screen";
        if (!shown) {
            qvgui_destroy_dialog(question);
            return nullptr;
        }
        return question;
    }

    TestRGBA saved_pixel(int x, int y)
    {
        ALLEGRO_BITMAP *b = load_saved();
        TestRGBA p{1, 2, 3, 4};
        if (b) {
            p = test_pixel(b, x, y);
            al_destroy_bitmap(b);
        }
        return p;
    }

    void quit_and_check_nothing_is_left()
    {
        key("ctrl+q");
        ASSERT_NO_FATAL_FAILURE(wait_for_exit(30, "Ctrl+Q ends the editor"));
        EXPECT_TRUE(histories().empty()) << "no history stays behind";
    }
};

TEST_F(RecoveryEndToEnd, RecoverBringsTheDrawingBackAndDiscardLeavesTheOldFile)
{
    for (const bool recover : {true, false}) {
        SCOPED_TRACE(recover ? "Recover" : "Discard");
        const TestRGBA original = session_rgba8(avatar_test_color(0, 10, 10));
        ASSERT_NO_FATAL_FAILURE(start_on_avatar());
        std::string crashed;
        ASSERT_NO_FATAL_FAILURE(draw_and_wait_for_the_work(&crashed));
        ASSERT_NO_FATAL_FAILURE(kill_editor());
        EXPECT_EQ(saved_pixel(10, 10), original) << "the dot was never saved";

        ASSERT_NO_FATAL_FAILURE(restart());
        QVGUI_DIALOG *question = wait_for_question();
        ASSERT_NE(question, nullptr);
        const long long before = session_modified_at(path());
        if (recover) {
            key("Return"); // Recover is the default
            ASSERT_TRUE(retitled("*av.png")) << "the work is back as unsaved changes to av.png";
            ASSERT_TRUE(wait_for_screen([&] { return canvas(10, 10) == 0; })) << "with the dot";
            EXPECT_FALSE(histories().count(crashed)) << "the old history is gone";
            ASSERT_NO_FATAL_FAILURE(save(before));
            EXPECT_EQ(saved_pixel(10, 10), BLACK) << "Save wrote the drawing to the file";
        } else {
            const QVGUI_ELEMENT &discard = question->elements[4];
            click_at(ox + discard.x + discard.w / 2, oy + discard.y + discard.h / 2);
            ASSERT_TRUE(retitled("av.png")) << "the file named on the command line opens after the question";
            EXPECT_TRUE(histories().empty()) << "Discard removed the history";
            EXPECT_EQ(session_modified_at(path()), before);
            EXPECT_EQ(saved_pixel(10, 10), original) << "the old file";
        }
        qvgui_destroy_dialog(question);
        ASSERT_NO_FATAL_FAILURE(quit_and_check_nothing_is_left());
    }
}

TEST_F(RecoveryEndToEnd, AKillDuringAStrokeLosesThatStrokeOnly)
{
    ASSERT_NO_FATAL_FAILURE(start_on_avatar());
    std::string history;
    ASSERT_NO_FATAL_FAILURE(draw_and_wait_for_the_work(&history));
    // A second stroke, still under way (the button held) when the editor is
    // killed: its snapshot shows it began.
    run({"mousemove", std::to_string(ox + session_zoom * (5 * 20 + 2) + 1),
         std::to_string(oy + session_zoom * (T + 5 * 20 + 2) + 1), "sleep", "0.15", "mousedown", "1", "sleep", "0.1",
         "mousemove", std::to_string(ox + session_zoom * (5 * 30 + 2) + 1),
         std::to_string(oy + session_zoom * (T + 5 * 20 + 2) + 1)});
    ASSERT_TRUE(wait_for_history_file("undo_001.png", &history)) << "the second stroke began";
    ASSERT_NO_FATAL_FAILURE(kill_editor());
    run({"mouseup", "1"});

    ASSERT_NO_FATAL_FAILURE(restart());
    QVGUI_DIALOG *question = wait_for_question();
    ASSERT_NE(question, nullptr);
    qvgui_destroy_dialog(question);
    key("Return");
    ASSERT_TRUE(retitled("*av.png"));
    ASSERT_NO_FATAL_FAILURE(save(session_modified_at(path())));
    EXPECT_EQ(saved_pixel(10, 10), BLACK) << "the first stroke is kept";
    EXPECT_EQ(saved_pixel(20, 20), session_rgba8(avatar_test_color(0, 20, 20))) << "the stroke cut short is lost";
    ASSERT_NO_FATAL_FAILURE(quit_and_check_nothing_is_left());
}

}  // namespace
