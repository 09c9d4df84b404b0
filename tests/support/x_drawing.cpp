// Drawing reports through the Damage extension on the root window: every
// drawing on any window comes as a rectangle of the screen.
#include "support/x_drawing.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Half-open overlap on both axes: a report at x 100, width 10 covers 100 to 109, so it meets a
// watch starting at 109 but not one at 110.
bool overlaps(const TestDrawingWatch &w, const XRectangle &r)
{
    return r.x < w.x + w.width && w.x < r.x + r.width && r.y < w.y + w.height && w.y < r.y + r.height;
}

// Reads what the server sent within `timeout` seconds; true when it reported
// drawing in the watched rectangle.
bool drawing_reported(TestDrawingWatch *watch, double timeout)
{
    Display *display = static_cast<Display *>(watch->display);
    // The socket is waited on only when Xlib has nothing queued, so queued events are read at
    // once.
    if (!XPending(display)) {
        const int fd = ConnectionNumber(display);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        // Splits the timeout into whole seconds and microseconds: 0.05 gives 0 s and 50000 µs.
        timeval tv{static_cast<time_t>(timeout), static_cast<suseconds_t>((timeout - static_cast<long>(timeout)) * 1e6)};
        select(fd + 1, &fds, nullptr, nullptr, &tv);
    }
    bool drawn = false;
    // Every pending event is drained, even after a match, so old reports do not carry into the
    // next call.
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        // Damage events arrive at the extension's event base plus XDamageNotify; all others are
        // dropped.
        if (e.type == watch->event_base + XDamageNotify)
            drawn = drawn || overlaps(*watch, reinterpret_cast<XDamageNotifyEvent *>(&e)->area);
    }
    return drawn;
}

} // namespace

bool test_watch_drawing(int x, int y, int width, int height, TestDrawingWatch *watch)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int error_base = 0;
    if (!XDamageQueryExtension(display, &watch->event_base, &error_base)) {
        XCloseDisplay(display);
        return false;
    }
    watch->display = display;
    // With raw rectangles each drawing is reported on its own, and no XDamageSubtract is needed to
    // keep reports coming.
    watch->damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    watch->x = x;
    watch->y = y;
    watch->width = width;
    watch->height = height;
    // XSync makes the server create the damage object before returning, so drawing after this call
    // is reported.
    XSync(display, False);
    return true;
}

bool test_wait_for_drawing(TestDrawingWatch *watch, double seconds)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        const double left = seconds - seconds_since(start);
        if (left <= 0)
            return false;
        // Waits in slices of at most 0.05 s, the last one cut to what is left.
        if (drawing_reported(watch, left < 0.05 ? left : 0.05))
            return true;
    }
}

bool test_wait_for_no_drawing(TestDrawingWatch *watch, double quiet, double seconds)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    // last moves to each reported drawing, and quiet is measured from it, or from the start when
    // none came.
    while (seconds_since(start) < seconds) {
        if (drawing_reported(watch, 0.02))
            last = Clock::now();
        else if (seconds_since(last) >= quiet)
            return true;
    }
    return false;
}

void test_stop_watching_drawing(TestDrawingWatch *watch)
{
    Display *display = static_cast<Display *>(watch->display);
    if (!display)
        return;
    // The damage object goes before its connection; display set to null makes a second call do
    // nothing.
    XDamageDestroy(display, watch->damage);
    XCloseDisplay(display);
    watch->display = nullptr;
}
