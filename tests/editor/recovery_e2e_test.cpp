// Unsaved work after a crash, in the built editor on a private X server: an
// avatar is drawn on, its work is written into the history, the editor is
// killed with SIGKILL, and the next start (with the avatar on its command
// line) asks about it over the editor's screen. Recover brings the drawing
// back as unsaved changes that Save writes to the file; Discard leaves the
// old file and no history; a kill in the middle of a stroke loses that
// stroke only.
#include "tests/editor/avatar_files.h"
#include "tests/editor/recovery_question.h"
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
    std::string tmp; // the editors' temporary-files folder

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SavedAvatarSession::SetUp());
        tmp = test_make_temp_dir("recovery-e2e-tmp");
        ASSERT_FALSE(tmp.empty());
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
    // screen (the tool strip at the top left).
    void wait_for_question(const TestRecoveryQuestion &question)
    {
        ASSERT_TRUE(question.ok());
        ASSERT_TRUE(wait_for_screen([&] { return question.shown(screen); })) << "the question is shown";
        EXPECT_EQ(screen.at(3, 3), strip_rgb) << "over the editor's screen";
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
        const TestRecoveryQuestion question(path());
        ASSERT_NO_FATAL_FAILURE(wait_for_question(question));
        const long long before = session_modified_at(path());
        if (recover) {
            key("Return"); // Recover is the default
            ASSERT_TRUE(retitled("*av.png")) << "the work is back as unsaved changes to av.png";
            ASSERT_TRUE(wait_for_screen([&] { return canvas(10, 10) == 0; })) << "with the dot";
            EXPECT_FALSE(histories().count(crashed)) << "the old history is gone";
            ASSERT_NO_FATAL_FAILURE(save(before));
            EXPECT_EQ(saved_pixel(10, 10), BLACK) << "Save wrote the drawing to the file";
        } else {
            click_at(ox + question.discard_x(), oy + question.buttons_y());
            ASSERT_TRUE(retitled("av.png")) << "the file named on the command line opens after the question";
            EXPECT_TRUE(histories().empty()) << "Discard removed the history";
            EXPECT_EQ(session_modified_at(path()), before);
            EXPECT_EQ(saved_pixel(10, 10), original) << "the old file";
        }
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
    const TestRecoveryQuestion question(path());
    ASSERT_NO_FATAL_FAILURE(wait_for_question(question));
    key("Return");
    ASSERT_TRUE(retitled("*av.png"));
    ASSERT_NO_FATAL_FAILURE(save(session_modified_at(path())));
    EXPECT_EQ(saved_pixel(10, 10), BLACK) << "the first stroke is kept";
    EXPECT_EQ(saved_pixel(20, 20), session_rgba8(avatar_test_color(0, 20, 20))) << "the stroke cut short is lost";
    ASSERT_NO_FATAL_FAILURE(quit_and_check_nothing_is_left());
}

}  // namespace
