// Finding and closing a program's window on the X server, for tests that run
// the built editor.
#pragma once

#include <string>
#include <vector>

// Every helper looks at the window titled `title` that belongs to process
// `pid` (its _NET_WM_PID), so other programs with the same title never count.

// Waits up to `seconds` for that window to hold a window of width x height
// (its drawing area: the titled window itself, menu bar included, does not
// count); true when it appeared.
bool test_wait_for_window(int pid, const std::string &title, int width, int height, double seconds);

// Waits up to `seconds` for a window titled `title` of process `pid` to be
// shown (a dialog of the program, for instance); true when it was.
bool test_wait_for_titled_window(int pid, const std::string &title, double seconds);

// Asks the window to close, as a window manager's close button does
// (WM_DELETE_WINDOW). True when the request was sent.
bool test_request_close(int pid, const std::string &title);

// True when the window carries the property `name`.
bool test_window_has_property(int pid, const std::string &title, const char *name);

// Where the window is on the screen (its client area, menu bar included) and
// the frame the window manager drew around it.
struct TestWindowFrame {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0; // frame extents
};
// False when there is no such window or the window manager has not framed it.
bool test_window_frame(int pid, const std::string &title, TestWindowFrame *frame);

// The pop-up windows on the screen (menus, completion lists): mapped windows
// the window manager leaves alone (override-redirect), in stacking order,
// with their screen rectangles.
struct TestPopup {
    int x = 0, y = 0, width = 0, height = 0;
};
std::vector<TestPopup> test_popups();

// Waits up to `seconds` for a window titled `title` of process `pid` to be
// on the screen (`shown` true: mapped, of any size) or to be gone from it
// (`shown` false); true when it came to be so in time. For the program's
// own message boxes and file choosers.
bool test_wait_for_shown_window(int pid, const std::string &title, bool shown, double seconds);

// Waits up to `seconds` for the keyboard focus to be in a window titled
// `title` of process `pid` (the window itself or one inside it); true when it
// came there in time. Keys typed before a dialog has the focus go elsewhere.
bool test_wait_for_focus(int pid, const std::string &title, double seconds);
