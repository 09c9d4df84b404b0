// Finding and closing a program's window on the X server, for tests that run
// the built editor.
#pragma once

#include <string>
#include <vector>

struct TestWindowSize {
    int width, height;
};

// Waits up to `seconds` for a top-level window whose title is `title`; true
// when found. `sizes` receives the sizes of that window and of every window
// inside it.
bool test_find_window(const std::string &title, double seconds, std::vector<TestWindowSize> *sizes);

// Asks the window titled `title` to close, as a window manager's close button
// does (WM_DELETE_WINDOW). True when the request was sent.
bool test_request_close(const std::string &title);
