// A file that does not open, in the built editor on a private X server with
// a window manager: named on the command line, or chosen with File > Open
// (Ctrl+O and the GTK file chooser), it brings up the error box over the
// editor (at start-up over the editor's drawn screen); once the box is
// answered the editor goes on, untitled, and its close button ends it.
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "tests/editor/editor_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string untitled = session_titled("Untitled");
const char *const box_title = "Pello Deluxe Avatar Editor"; // the error box's own title

class OpenFailureEndToEnd : public EditorSession {
protected:
    // The error box is on the screen over the editor; Return answers it.
    // At start-up (`at_start`) the box comes over the editor's screen.
    void answer_error_box(bool at_start)
    {
        // The editor's window is titled first (until then it has the box's
        // title), then the box comes; at start-up over the editor's screen
        // (the tool strip drawn at the window's top left), not a black one.
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, untitled, true, 60)) << "the editor is untitled";
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, box_title, true, 60)) << "the error box is shown";
        if (at_start) {
            int x1 = -1, y1 = -1;
            TestScreenGrab corner;
            ASSERT_TRUE(test_window_origin(child.pid, untitled, session_area_w, session_area_h, &x1, &y1));
            ASSERT_TRUE(test_grab_screen(x1, y1, 8, 8, &corner));
            EXPECT_EQ(corner.at(3, 3), strip_rgb) << "the editor's screen is drawn behind the message";
        }
        key("Return");
        ASSERT_TRUE(test_wait_for_shown_window(child.pid, box_title, false, 30)) << "Return closes the box";
    }

    // The editor still runs, untitled; its close button ends it.
    void close_editor()
    {
        ASSERT_TRUE(test_wait_for_window(child.pid, untitled, session_area_w, session_area_h, 60))
            << "the editor runs on";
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
    ASSERT_NO_FATAL_FAILURE(answer_error_box(true));
    ASSERT_NO_FATAL_FAILURE(close_editor());
}

TEST_F(OpenFailureEndToEnd, AFileChosenWithOpenThatDoesNotLoadIsReported)
{
    ASSERT_TRUE(test_write_file(dir + "/broken.png", "not a picture"));
    child = test_start_editor({}, dir, home);
    ASSERT_TRUE(test_wait_for_window(child.pid, untitled, session_area_w, session_area_h, 60))
        << "the editor starts untitled";
    // Ctrl+O until the chooser shows (the first keys may come before the
    // window has the focus).
    bool chooser = false;
    for (int attempt = 0; attempt < 10 && !chooser; attempt++) {
        key("ctrl+o");
        chooser = test_wait_for_shown_window(child.pid, "Open Avatar File", true, 3);
    }
    ASSERT_TRUE(chooser) << "Ctrl+O shows the file chooser";
    ASSERT_NO_FATAL_FAILURE(type_in_chooser("Open Avatar File", "ctrl+l", dir + "/broken.png"));
    ASSERT_NO_FATAL_FAILURE(answer_error_box(false));
    ASSERT_NO_FATAL_FAILURE(close_editor());
}

}  // namespace
