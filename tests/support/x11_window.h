// Finding and closing a program's window on the X server, for tests that run
// the built editor.
#pragma once

#include <string>
#include <vector>

// Waits up to `seconds` for a window titled `title` that is, or holds, a
// window of width x height; true when it appeared.
bool test_wait_for_window(const std::string &title, int width, int height, double seconds);

// Asks the window titled `title` to close, as a window manager's close button
// does (WM_DELETE_WINDOW). True when the request was sent.
bool test_request_close(const std::string &title);

// True when the window titled `title` carries the property `name`.
bool test_window_has_property(const std::string &title, const char *name);
