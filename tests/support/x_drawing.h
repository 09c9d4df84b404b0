// Drawing on a part of the screen as the X server reports it (the Damage
// extension), for end-to-end tests that must know when a program drew its
// window, even when the pixels came out the same.
#pragma once

struct TestDrawingWatch {
    void *display = nullptr; // the watch's own connection
    unsigned long damage = 0;
    int event_base = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// Starts watching the rectangle (x, y, width, height) of the screen named
// by DISPLAY. False when the server lacks the Damage extension.
bool test_watch_drawing(int x, int y, int width, int height, TestDrawingWatch *watch);
// Waits up to `seconds` for drawing in the rectangle that was not reported
// yet; true when some came.
bool test_wait_for_drawing(TestDrawingWatch *watch, double seconds);
// Waits up to `seconds` for a stretch of `quiet` seconds without drawing in
// the rectangle; true when one passed.
bool test_wait_for_no_drawing(TestDrawingWatch *watch, double quiet, double seconds);
void test_stop_watching_drawing(TestDrawingWatch *watch);
