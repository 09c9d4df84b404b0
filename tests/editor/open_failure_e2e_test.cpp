// A file that does not open, in the built editor on a private X server with
// a window manager: named on the command line, or chosen with File > Open
// (Ctrl+O and the GTK file chooser), it brings up the error box over the
// editor; once the box is answered the editor goes on, untitled, and its
// close button ends it.
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const untitled = "Untitled - Pello Deluxe Avatar Editor";
const char *const box_title = "Pello Deluxe Avatar Editor"; // the error box's own title
const int area_w = 816, area_h = 848; // the drawing area on a 1920 x 1080 screen

class OpenFailureEndToEnd : public testing::Test {
protected:
    TestXSession x;
    TestChild child;
    std::string dir, home;

    void SetUp() override
    {
        dir = test_make_temp_dir("open-failure-e2e");
        home = test_make_temp_dir("open-failure-e2e-home");
        ASSERT_FALSE(dir.empty());
        ASSERT_FALSE(home.empty());
        ASSERT_TRUE(test_start_x_session(&x)) << "Xvfb and openbox must be installed";
    }

    void TearDown() override
    {
        if (child.pid > 0)
            test_finish(child, 0);
        test_stop_x_session(&x);
    }

    void run(const std::vector<std::string> &args) { ASSERT_TRUE(test_xdotool(x, args)); }

    // Presses and releases keys (e.g. {"Control_L", "o"}), held 0.1 s.
    void keys(const std::vector<std::string> &names)
    {
        std::vector<std::string> args;
        for (const std::string &k : names)
            args.insert(args.end(), {"keydown", k});
        args.insert(args.end(), {"sleep", "0.1"});
        for (auto k = names.rbegin(); k != names.rend(); ++k)
            args.insert(args.end(), {"keyup", *k});
        run(args);
    }

    // The error box is on the screen over the editor; Return answers it.
    void answer_error_box()
    {
        // The editor's window is titled first (until then it has the box's
        // title), then the box comes. The window may not have its final size
        // yet: a box shown at start-up comes before the main loop.
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, untitled, true, 60)) << "the editor is untitled";
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, box_title, true, 60)) << "the error box is shown";
        keys({"Return"});
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, box_title, false, 30)) << "Return closes the box";
    }

    // The editor still runs, untitled; its close button ends it.
    void close_editor()
    {
        ASSERT_TRUE(test_wait_for_window(child.pid, untitled, area_w, area_h, 60)) << "the editor runs on";
        TestRun result;
        bool ended = false;
        for (int attempt = 0; attempt < 10 && !ended; attempt++) {
            ASSERT_TRUE(test_request_close(child.pid, untitled));
            ended = test_wait(child, 3, &result);
        }
        ASSERT_TRUE(ended) << "the close button ends the editor";
        child.pid = -1;
        EXPECT_EQ(result.status, 0) << result.output;
    }
};

TEST_F(OpenFailureEndToEnd, AnEmptyFileOnTheCommandLineIsReported)
{
    ASSERT_TRUE(test_write_file(dir + "/av.png", ""));
    child = test_start_editor({"av.png"}, dir, home);
    answer_error_box();
    close_editor();
}

TEST_F(OpenFailureEndToEnd, AFileChosenWithOpenThatDoesNotLoadIsReported)
{
    ASSERT_TRUE(test_write_file(dir + "/broken.png", "not a picture"));
    child = test_start_editor({}, dir, home);
    ASSERT_TRUE(test_wait_for_window(child.pid, untitled, area_w, area_h, 60)) << "the editor starts untitled";
    // Ctrl+O until the chooser shows (the first keys may come before the
    // window has the focus).
    bool chooser = false;
    for (int attempt = 0; attempt < 10 && !chooser; attempt++) {
        keys({"Control_L", "o"});
        chooser = test_wait_for_shown_window(child.pid, "Open Avatar File", true, 3);
    }
    ASSERT_TRUE(chooser) << "Ctrl+O shows the file chooser";
    keys({"Control_L", "l"});
    run({"type", "--delay", "30", dir + "/broken.png"});
    // Return opens the typed name; pressed again only while the chooser is
    // still there (a completion popup may take the first one).
    bool chosen = false;
    for (int attempt = 0; attempt < 5 && !chosen; attempt++) {
        keys({"Return"});
        chosen = test_wait_for_shown_window(child.pid, "Open Avatar File", false, 5);
    }
    ASSERT_TRUE(chosen) << "the chooser closes";
    answer_error_box();
    close_editor();
}

}  // namespace
