#include "support/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <functional>

namespace {

Window find_titled(Display *dpy, Window root, const std::string &title)
{
    Window found = 0;
    std::function<void(Window)> walk = [&](Window w) {
        if (found)
            return;
        char *name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            if (title == name)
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

bool test_find_window(const std::string &title, double seconds, std::vector<TestWindowSize> *sizes)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    Window w = 0;
    for (double waited = 0; waited < seconds && !w; waited += 0.1) {
        w = find_titled(dpy, DefaultRootWindow(dpy), title);
        if (!w)
            usleep(100000);
    }
    if (w && sizes) {
        usleep(300000); // let the window reach its final size
        sizes->clear();
        collect_sizes(dpy, w, sizes);
    }
    XCloseDisplay(dpy);
    return w != 0;
}

bool test_request_close(const std::string &title)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    Window w = find_titled(dpy, DefaultRootWindow(dpy), title);
    if (w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        XFlush(dpy);
    }
    XCloseDisplay(dpy);
    return w != 0;
}
