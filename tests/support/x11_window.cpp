/*
 * Test helpers that find a process's windows on the X server and wait for them to appear, reach a
 * size, be shown, hidden or focused, or be asked to close. Each public call opens its own display
 * connection, walks the window tree from the root matching a window by both its WM_NAME title and
 * its _NET_WM_PID owner, and closes the connection before returning. The waiting helpers poll
 * every 0.1 s and count time by the sleeps alone, so a wait lasts longer than `seconds` by the
 * time the queries take. Every connection is opened with an error handler that ignores errors.
 */
#include "support/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <functional>

namespace {

// Windows come and go while a program starts; a query on one that just
// went away is not an error for these helpers.
int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

Display *open_display()
{
    // XSetErrorHandler replaces the handler for the whole process; it is set before the connection
    // opens, so errors on it are ignored from the start.
    XSetErrorHandler(ignore_x_errors);
    return XOpenDisplay(nullptr);
}

// The process that owns a window, from its _NET_WM_PID; 0 when unknown.
long window_pid(Display *dpy, Window w)
{
    Atom type;
    int format;
    unsigned long items = 0, left = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    // Asks for one 32-bit CARDINAL; Xlib returns format-32 data as an array of long, which is why
    // the value is read as a long.
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &items, &left, &data) == Success &&
        data) {
        // A property of another type or length leaves pid at 0.
        if (items == 1 && format == 32)
            pid = *reinterpret_cast<long *>(data);
        XFree(data);
    }
    return pid;
}

// The window titled `title` that belongs to process `pid`.
Window find_titled(Display *dpy, Window root, const std::string &title, int pid)
{
    Window found = 0;
    // Depth-first walk that found cuts short, both on entry and in each loop over children.
    std::function<void(Window)> walk = [&](Window w) {
        if (found)
            return;
        char *name = nullptr;
        // Windows without a WM_NAME are still descended into, since a window manager may reparent
        // the titled window inside its frame.
        if (XFetchName(dpy, w, &name) && name) {
            // A matching title of another process is passed over, so a second copy of the program
            // does not count.
            if (title == name && window_pid(dpy, w) == pid)
                found = w;
            XFree(name);
        }
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy, w, &r, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !found; i++)
                walk(children[i]);
            if (children)
                XFree(children);
        }
    };
    walk(root);
    return found;
}

// A width and height met in the walk, compared with the size a test expects.
struct TestWindowSize {
    int width, height;
};

// Records the size of w and of every window below it, depth first; windows whose attributes cannot
// be read are left out.
void collect_sizes(Display *dpy, Window w, std::vector<TestWindowSize> *sizes)
{
    XWindowAttributes attr;
    if (XGetWindowAttributes(dpy, w, &attr))
        sizes->push_back({attr.width, attr.height});
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &r, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; i++)
            collect_sizes(dpy, children[i], sizes);
        if (children)
            XFree(children);
    }
}

} // namespace

bool test_wait_for_window(int pid, const std::string &title, int width, int height, double seconds)
{
    Display *dpy = open_display();
    if (!dpy)
        return false;
    bool found = false;
    // Each turn searches afresh, since the window may not exist yet on earlier turns.
    for (double waited = 0; waited < seconds && !found; waited += 0.1) {
        if (Window w = find_titled(dpy, DefaultRootWindow(dpy), title, pid)) {
            // Inside the titled window only: its own size counts the menu
            // bar, and a drawing area that lost rows to the bar must not
            // pass for the whole window.
            std::vector<TestWindowSize> sizes;
            Window r, parent, *children = nullptr;
            unsigned n = 0;
            // Only the titled window's descendants are measured, never the window itself.
            if (XQueryTree(dpy, w, &r, &parent, &children, &n)) {
                for (unsigned i = 0; i < n; i++)
                    collect_sizes(dpy, children[i], &sizes);
                if (children)
                    XFree(children);
            }
            for (const TestWindowSize &s : sizes)
                found = found || (s.width == width && s.height == height);
        }
        if (!found)
            usleep(100000);
    }
    XCloseDisplay(dpy);
    return found;
}

bool test_wait_for_titled_window(int pid, const std::string &title, double seconds)
{
    Display *dpy = open_display();
    if (!dpy)
        return false;
    bool found = false;
    for (double waited = 0; waited < seconds && !found; waited += 0.1) {
        XWindowAttributes attr;
        Window w = find_titled(dpy, DefaultRootWindow(dpy), title, pid);
        // Existing is not enough: only IsViewable counts, so a window not yet mapped, or under an
        // unmapped parent, keeps the wait going.
        found = w && XGetWindowAttributes(dpy, w, &attr) && attr.map_state == IsViewable;
        if (!found)
            usleep(100000);
    }
    XCloseDisplay(dpy);
    return found;
}

bool test_request_close(int pid, const std::string &title)
{
    Display *dpy = open_display();
    if (!dpy)
        return false;
    Window w = find_titled(dpy, DefaultRootWindow(dpy), title, pid);
    if (w) {
        // The zeroed event leaves unset fields at 0; the message matches what a window manager
        // sends when its close button is pressed.
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        // With no event mask the event goes to the window's creator; XFlush pushes it out before
        // the connection closes.
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        XFlush(dpy);
    }
    XCloseDisplay(dpy);
    // True means only that the request went out, not that the program closed.
    return w != 0;
}

bool test_window_has_property(int pid, const std::string &title, const char *name)
{
    Display *dpy = open_display();
    if (!dpy)
        return false;
    bool found = false;
    Window w = find_titled(dpy, DefaultRootWindow(dpy), title, pid);
    if (w) {
        Atom type;
        int format;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        // Two 32-bit units are enough to learn whether the property holds anything;
        // AnyPropertyType accepts every type.
        if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 2, False, AnyPropertyType, &type, &format,
                               &items, &left, &data) == Success) {
            found = items > 0;
            if (data)
                XFree(data);
        }
    }
    XCloseDisplay(dpy);
    return found;
}

std::vector<TestPopup> test_popups()
{
    std::vector<TestPopup> popups;
    Display *dpy = open_display();
    if (!dpy)
        return popups;
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    // Only the root's direct children are looked at; XQueryTree lists them bottom to top, which
    // gives the stacking order.
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &r, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; i++) {
            XWindowAttributes attr;
            // Windows one pixel wide or high are left out.
            if (XGetWindowAttributes(dpy, children[i], &attr) && attr.override_redirect &&
                attr.map_state == IsViewable && attr.width > 1 && attr.height > 1)
                popups.push_back({attr.x, attr.y, attr.width, attr.height});
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(dpy);
    return popups;
}

bool test_window_frame(int pid, const std::string &title, TestWindowFrame *frame)
{
    Display *dpy = open_display();
    if (!dpy)
        return false;
    bool found = false;
    Window w = find_titled(dpy, DefaultRootWindow(dpy), title, pid);
    XWindowAttributes attr;
    Window child;
    int ax = 0, ay = 0;
    if (w && XGetWindowAttributes(dpy, w, &attr) &&
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &ax, &ay, &child)) {
        Atom type;
        int format;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        // The four values are left, right, top and bottom, in the order copied below.
        if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                               &type, &format, &items, &left, &data) == Success &&
            data) {
            if (items == 4 && format == 32) {
                const long *extents = reinterpret_cast<long *>(data);
                *frame = TestWindowFrame();
                frame->x = ax;
                frame->y = ay;
                frame->width = attr.width;
                frame->height = attr.height;
                frame->left = static_cast<int>(extents[0]);
                frame->right = static_cast<int>(extents[1]);
                frame->top = static_cast<int>(extents[2]);
                frame->bottom = static_cast<int>(extents[3]);
                // A zero top extent counts as not framed yet, so the call fails until the window
                // manager has set one.
                found = frame->top > 0;
            }
            XFree(data);
        }
    }
    XCloseDisplay(dpy);
    return found;
}

bool test_wait_for_shown_window(int pid, const std::string &title, bool shown, double seconds)
{
    Display *dpy = open_display();
    if (!dpy)
        return false;
    // Starts opposite to the wanted state, so a zero `seconds` returns false.
    bool now = !shown;
    for (double waited = 0; waited < seconds; waited += 0.1) {
        // Any window of that title and process that is mapped counts.
        bool mapped = false;
        // Every matching window is checked for being viewable, so a hidden window of that title
        // does not mask a shown one.
        std::function<void(Window)> walk = [&](Window w) {
            char *name = nullptr;
            if (XFetchName(dpy, w, &name) && name) {
                XWindowAttributes attr;
                if (title == name && window_pid(dpy, w) == pid && XGetWindowAttributes(dpy, w, &attr) &&
                    attr.map_state == IsViewable)
                    mapped = true;
                XFree(name);
            }
            Window r, parent, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(dpy, w, &r, &parent, &children, &n)) {
                for (unsigned i = 0; i < n && !mapped; i++)
                    walk(children[i]);
                if (children)
                    XFree(children);
            }
        };
        walk(DefaultRootWindow(dpy));
        now = mapped;
        // Stops once the wanted state is seen; for shown false, one walk with no viewable match is
        // enough.
        if (now == shown)
            break;
        usleep(100000);
    }
    XCloseDisplay(dpy);
    return now == shown;
}

bool test_wait_for_focus(int pid, const std::string &title, double seconds)
{
    Display *dpy = open_display();
    if (!dpy)
        return false;
    const Window root = DefaultRootWindow(dpy);
    bool focused = false;
    for (double waited = 0; waited < seconds && !focused; waited += 0.1) {
        Window w = 0;
        int revert = 0;
        // The focus may sit in a window inside the dialog, so the loop climbs parents from it.
        XGetInputFocus(dpy, &w, &revert);
        // From the focused window up to the top: one of them is the titled
        // one (a toolkit may focus a window inside its dialog).
        while (!focused && w != None && w != PointerRoot && w != root) {
            char *name = nullptr;
            if (XFetchName(dpy, w, &name) && name) {
                focused = title == name && window_pid(dpy, w) == pid;
                XFree(name);
            }
            Window r, parent = 0, *children = nullptr;
            unsigned n = 0;
            // XQueryTree also gives the parent; when it fails, the climb ends for this turn and
            // the wait goes on.
            if (!XQueryTree(dpy, w, &r, &parent, &children, &n))
                break;
            if (children)
                XFree(children);
            // Reaching the root, None or PointerRoot ends the climb without a match.
            w = parent;
        }
        if (!focused)
            usleep(100000);
    }
    XCloseDisplay(dpy);
    return focused;
}
