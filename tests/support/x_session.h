// A private X server with a window manager for end-to-end tests, real input
// through xdotool, and reading back what the server shows.
#pragma once

#include <allegro5/allegro.h>
#include <string>
#include <vector>

// An Xvfb server (1920 x 1080, 24 bits) on a display number of its own, with
// openbox managing its windows.
struct TestXSession {
    std::string display; // e.g. ":12"
    int server_pid = -1;
    int manager_pid = -1;
    bool display_set = false;    // DISPLAY points at this session
    std::string saved_display;   // DISPLAY before, "" when unset
};

// Starts the server and the window manager, waits until both are up and
// points DISPLAY at the session. False (with everything started so far
// stopped and DISPLAY untouched) when either fails.
bool test_start_x_session(TestXSession *session);
// Stops the window manager and the server and gives DISPLAY back.
void test_stop_x_session(TestXSession *session);

// Runs xdotool with `args` on the session's display and waits for it; true
// when it exited with status 0.
bool test_xdotool(const TestXSession &session, const std::vector<std::string> &args);

// Puts each keysym (by name, e.g. "ediaeresis") on a key of the session's
// keyboard that has none, unless a key already has it. False when a name is
// unknown or no key is free.
bool test_map_keysyms(const std::vector<std::string> &names);

// Screen position of the window of width x height inside the window titled
// `title` of process `pid` (not that window itself). False when there is
// none.
bool test_window_origin(int pid, const std::string &title, int width, int height, int *x, int *y);

// Waits up to `seconds` for that window to be found at the same place twice
// in a row, 0.2 s apart (a window manager places a window after it is
// mapped), and sets *x, *y to that place; true when it stayed.
bool test_wait_for_placed_window(int pid, const std::string &title, int width, int height, int *x, int *y,
                                 double seconds);

// The screen's pixels in the rectangle (x, y, width, height), as the X server
// shows them.
struct TestScreenGrab {
    int width = 0, height = 0;
    std::vector<unsigned int> rgb; // 0xRRGGBB per pixel, row by row
    unsigned int at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
bool test_grab_screen(int x, int y, int width, int height, TestScreenGrab *grab);

// Writes a grab as an image file (format from the extension).
bool test_save_grab(const TestScreenGrab &grab, const std::string &filename);
