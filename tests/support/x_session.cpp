/*
 * Runs a private Xvfb display with openbox and gives tests helpers to drive it and read it back.
 * test_start_x_session picks a display number with test_free_x_display_number and spawns Xvfb. It
 * polls until a client can open that display, then spawns openbox with its output in an unlinked
 * temporary file and polls the root window until the manager announces itself; only then is
 * DISPLAY set, with the old value saved. test_stop_x_session stops the manager, then the server,
 * and gives DISPLAY back. test_map_keysyms, test_window_origin and test_grab_screen open whatever
 * DISPLAY names, so they need a started session, while test_xdotool passes the session's display
 * explicitly.
 */
#include "support/x_session.h"

#include "support/x_servers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

// Read by spawn to copy the test's environment into each child.
extern char **environ;

namespace {

// Installed before each connection is opened, so a failing request (for example on a window that
// vanished during a tree walk) is dropped instead of reaching Xlib's default handler, which ends
// the process.
int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

// Starts `argv` with DISPLAY set to `display` (unless empty), its standard
// output and error thrown away, or written to `log_fd` when that is open;
// `keep_fd` stays open in the child.
int spawn(const std::vector<std::string> &args, const std::string &display, int keep_fd = -1, int log_fd = -1)
{
    // Everything is prepared before fork: the child may only make
    // async-signal-safe calls.
    std::vector<std::string> env_strings;
    // When a display is given, every inherited DISPLAY entry is left out and a single DISPLAY=
    // entry is appended after the copy; rfind with position 0 is a prefix test.
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        if (!display.empty() && entry.rfind("DISPLAY=", 0) == 0)
            continue;
        env_strings.push_back(entry);
    }
    if (!display.empty())
        env_strings.push_back("DISPLAY=" + display);
    // envp and argv point into env_strings and arg_strings, so those vectors must not change
    // between here and execve; args is copied because execve wants non-const char pointers.
    std::vector<char *> envp;
    for (std::string &e : env_strings)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = args;
    std::vector<char *> argv;
    for (std::string &a : arg_strings)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Programs are looked up in the usual places.
    std::vector<std::string> candidates;
    // args must not be empty. Each candidate is tried in turn and execve returns only on failure,
    // so the first existing program runs; when none does, the child exits with 127.
    for (const char *dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        candidates.push_back(dir + args[0]);

    // A failed fork returns -1, which callers reject with their pid <= 0 tests.
    pid_t pid = fork();
    if (pid == 0) {
        // Standard input comes from /dev/null too, so a child never reads the test's terminal.
        int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            dup2(null_fd, 0);
            dup2(log_fd >= 0 ? log_fd : null_fd, 1);
            dup2(log_fd >= 0 ? log_fd : null_fd, 2);
        }
        // Descriptors 3 to 1023 inherited from the test (X connections, pipes) are closed before
        // exec. log_fd has already been copied onto 1 and 2, so closing its original number loses
        // nothing.
        for (int fd = 3; fd < 1024; fd++)
            if (fd != keep_fd)
                close(fd);
        for (std::string &c : candidates)
            execve(c.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Reaps `pid` with WNOHANG every 20 ms until the deadline; true with *status filled once it has
// exited. For 5 s that is about 250 polls.
bool wait_exit(int pid, double seconds, int *status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Nonpositive pids are skipped, since kill with 0 or -1 would signal a whole group. SIGTERM gets 5
// s, then SIGKILL and a blocking wait, so the child is reaped either way.
void stop(int pid)
{
    if (pid <= 0)
        return;
    int status;
    kill(pid, SIGTERM);
    if (!wait_exit(pid, 5, &status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// True once a window manager has announced itself on the root window.
bool manager_running(const std::string &display)
{
    // Each poll opens a fresh connection and asks for one window-typed item of
    // _NET_SUPPORTING_WM_CHECK on the root; any item returned counts as announced.
    XSetErrorHandler(ignore_x_errors);
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    Atom type;
    int format;
    unsigned long items = 0, left = 0;
    unsigned char *data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                           False, XA_WINDOW, &type, &format, &items, &left, &data) == Success) {
        found = items > 0;
        if (data)
            XFree(data);
    }
    XCloseDisplay(dpy);
    return found;
}

} // namespace

// The session is reset first, so the failure paths below only stop what this call started.
bool test_start_x_session(TestXSession *session)
{
    *session = TestXSession();
    // The display number is chosen here rather than by Xvfb: Xvfb looks at
    // lock files only, and a server running without one (seen on shared
    // machines) would answer the clients of the new one on its abstract
    // socket.
    for (int from = 200 + getpid() % 300, tries = 0; tries < 5 && session->display.empty(); tries++) {
        // `from` moves past each number tried, so a retry after Xvfb lost its number looks at the
        // next free one; at most 5 tries. With pid 12345 the search starts at 200 + 45 = 245.
        const int n = test_free_x_display_number(from);
        if (n < 0)
            break;
        from = n + 1;
        const std::string display = ":" + std::to_string(n);
        // An empty display leaves the inherited environment untouched for the server.
        session->server_pid =
            spawn({"Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"}, "");
        if (session->server_pid <= 0)
            break;
        // Up to 60 s for the server to accept connections: a busy machine
        // is slow. A server that ended lost the number to another one.
        // Without -noreset the server would reset when this probe, its only
        // client, goes, and drop the window manager connecting meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        bool ended = false;
        while (std::chrono::steady_clock::now() < deadline) {
            // Reaping the server here marks a lost number; the outer loop then tries the next one.
            if (waitpid(session->server_pid, &status, WNOHANG) == session->server_pid) {
                ended = true;
                break;
            }
            XSetErrorHandler(ignore_x_errors);
            // A connection that opens means the server now accepts clients; it is closed at once.
            if (Display *dpy = XOpenDisplay(display.c_str())) {
                XCloseDisplay(dpy);
                session->display = display;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // An ended server's pid is cleared so stop is not sent to a reaped process. A server still
        // running at the deadline ends the search, and the failure path below stops it.
        if (ended)
            session->server_pid = -1;
        else if (session->display.empty())
            break;
    }
    // display_set is still false here, so test_stop_x_session kills only the started processes and
    // leaves DISPLAY alone.
    if (session->display.empty()) {
        fprintf(stderr, "private X session: Xvfb did not start\n");
        test_stop_x_session(session);
        return false;
    }

    // The window manager's messages go to a file, shown when it fails.
    const char *tmp = getenv("TMPDIR");
    // mkstemp replaces the X's in place. Unlinking at once means the file disappears when the last
    // descriptor, the parent's or openbox's copy, closes.
    std::string log_name = std::string(tmp && *tmp ? tmp : "/tmp") + "/pld-openbox-XXXXXX";
    const int log_fd = mkstemp(&log_name[0]);
    if (log_fd >= 0)
        unlink(log_name.c_str());
    // With log_fd at -1, openbox's output goes to /dev/null instead.
    session->manager_pid = spawn({"openbox", "--sm-disable"}, session->display, -1, log_fd);
    if (session->manager_pid <= 0) {
        if (log_fd >= 0)
            close(log_fd);
        test_stop_x_session(session);
        return false;
    }
    const auto manager_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool running = false, ended = false;
    int status = 0;
    // Every 50 ms, ends when openbox announces itself, when it has exited (reaped, pid cleared),
    // or after 60 s.
    while (!running && !ended && std::chrono::steady_clock::now() < manager_deadline) {
        running = manager_running(session->display);
        if (!running && waitpid(session->manager_pid, &status, WNOHANG) == session->manager_pid) {
            ended = true;
            session->manager_pid = -1;
        }
        if (!running && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!running) {
        std::string log;
        if (log_fd >= 0) {
            char buffer[4096];
            // pread reads from offset 0 whatever openbox's writes have moved the shared file
            // position to; only the first 4096 bytes are shown.
            ssize_t n = pread(log_fd, buffer, sizeof buffer, 0);
            if (n > 0)
                log.assign(buffer, static_cast<size_t>(n));
        }
        // `status` is the raw wait status from waitpid, not the exit code.
        if (ended)
            fprintf(stderr, "private X session on %s: openbox ended with status %d before managing the screen\n%s",
                    session->display.c_str(), status, log.c_str());
        else
            fprintf(stderr, "private X session on %s: openbox did not manage the screen within 60 s\n%s",
                    session->display.c_str(), log.c_str());
    }
    // The parent's copy of the log is closed on every path; openbox keeps its own duplicates.
    if (log_fd >= 0)
        close(log_fd);
    if (!running) {
        test_stop_x_session(session);
        return false;
    }
    // An unset DISPLAY is saved as "", which makes test_stop_x_session unset it again.
    const char *before = getenv("DISPLAY");
    session->saved_display = before ? before : "";
    session->display_set = true;
    setenv("DISPLAY", session->display.c_str(), 1);
    return true;
}

// Can be called on a partly started session: stop skips pids of -1, and DISPLAY is only restored
// when this session set it.
void test_stop_x_session(TestXSession *session)
{
    stop(session->manager_pid);
    stop(session->server_pid);
    session->manager_pid = session->server_pid = -1;
    if (session->display_set) {
        if (session->saved_display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", session->saved_display.c_str(), 1);
        session->display_set = false;
    }
}

// xdotool gets up to 60 s; on a timeout it is stopped and false is returned.
bool test_xdotool(const TestXSession &session, const std::vector<std::string> &args)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    int pid = spawn(command, session.display);
    int status = 0;
    if (pid <= 0)
        return false;
    if (!wait_exit(pid, 60, &status)) {
        stop(pid);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The keyboard map is read once. Each name not yet on any key goes onto the highest keycode whose
// symbols are all NoSymbol, and the downward scan carries over from one name to the next. An empty
// list returns true when the map could be read.
bool test_map_keysyms(const std::vector<std::string> &names)
{
    XSetErrorHandler(ignore_x_errors);
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(dpy, &min, &max);
    KeySym *map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min), max - min + 1, &per);
    // A null map makes the first name fail inside the loop.
    bool ok = map != nullptr;
    int next = max;
    for (const std::string &name : names) {
        const KeySym sym = XStringToKeysym(name.c_str());
        if (!ok || sym == NoSymbol) {
            ok = false;
            break;
        }
        // A keysym already reachable from some key is left where it is.
        if (XKeysymToKeycode(dpy, sym))
            continue;
        // The highest key without symbols.
        auto empty = [&](int code) {
            // The map holds `per` symbols per keycode, so keycode `code` starts at (code - min) *
            // per.
            for (int i = 0; i < per; i++)
                if (map[(code - min) * per + i] != NoSymbol)
                    return false;
            return true;
        };
        while (next >= min && !empty(next))
            next--;
        if (next < min) {
            ok = false;
            break;
        }
        KeySym syms[2] = {sym, sym};
        // One keycode with two symbols, unshifted and shifted, both set to `sym`.
        XChangeKeyboardMapping(dpy, next, 2, syms, 1);
        // Marking the first column in the local copy is enough to stop the same key being chosen
        // for the next name, because an empty key needs every column at NoSymbol.
        map[(next - min) * per] = sym;
        // XSync makes the server apply the change before the next name is handled.
        XSync(dpy, False);
    }
    if (map)
        XFree(map);
    XCloseDisplay(dpy);
    return ok;
}

// Walks the whole window tree from the root, depth first, for a window whose name equals `title`
// and whose _NET_WM_PID is `pid`. Below it, the first viewable descendant of exactly width x
// height wins and ends every recursion. Its (0, 0) is then translated to root coordinates.
bool test_window_origin(int pid, const std::string &title, int width, int height, int *x, int *y)
{
    XSetErrorHandler(ignore_x_errors);
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    // Yields 0 when the property is missing or is not one 32-bit item; Xlib hands 32-bit data back
    // as longs, hence the long read.
    auto window_pid = [&](Window w) {
        Atom type;
        int format;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        long result = 0;
        if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left, &data) ==
                Success &&
            data) {
            if (items == 1 && format == 32)
                result = *reinterpret_cast<long *>(data);
            XFree(data);
        }
        return result;
    };
    // The titled window of the process, then the first window of the size
    // in its tree.
    Window titled = 0, area = 0;
    // Once `inside`, descendants skip the title check and are only matched on size.
    std::function<void(Window, bool)> walk = [&](Window w, bool inside) {
        if (area)
            return;
        if (!inside) {
            char *name = nullptr;
            if (XFetchName(dpy, w, &name) && name) {
                if (title == name && window_pid(w) == pid) {
                    titled = w;
                    inside = true;
                }
                XFree(name);
            }
        }
        // The titled window itself is excluded even when it has the requested size.
        if (inside && w != titled) {
            XWindowAttributes attr;
            if (XGetWindowAttributes(dpy, w, &attr) && attr.width == width && attr.height == height &&
                attr.map_state == IsViewable) {
                area = w;
                return;
            }
        }
        // When XQueryTree fails, for example because the window has gone, its children are
        // skipped.
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy, w, &r, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !area; i++)
                walk(children[i], inside);
            if (children)
                XFree(children);
        }
    };
    walk(DefaultRootWindow(dpy), false);
    bool found = false;
    if (area) {
        Window child;
        found = XTranslateCoordinates(dpy, area, DefaultRootWindow(dpy), 0, 0, x, y, &child);
    }
    XCloseDisplay(dpy);
    return found;
}

// Sleeps 0.2 s before each look and succeeds only when two successive looks agree, so the earliest
// success comes after 0.4 s; a `seconds` of 1 allows 5 looks.
bool test_wait_for_placed_window(int pid, const std::string &title, int width, int height, int *x, int *y,
                                 double seconds)
{
    int last_x = -1, last_y = -1;
    for (double waited = 0; waited < seconds; waited += 0.2) {
        usleep(200000);
        int x1 = -1, y1 = -1;
        if (test_window_origin(pid, title, width, height, &x1, &y1) && x1 == last_x && y1 == last_y) {
            *x = x1;
            *y = y1;
            return true;
        }
        last_x = x1;
        last_y = y1;
    }
    return false;
}

// Reads the rectangle from the root in ZPixmap form and turns each pixel into 0xRRGGBB using the
// image's channel masks.
bool test_grab_screen(int x, int y, int width, int height, TestScreenGrab *grab)
{
    XSetErrorHandler(ignore_x_errors);
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    XImage *image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    bool ok = false;
    if (image) {
        grab->width = width;
        grab->height = height;
        grab->rgb.assign(static_cast<size_t>(width) * height, 0);
        // Shifts the mask down to its lowest set bit and scales the field to 0 to 255. For
        // example, a mask of 0xF800 becomes 0x1F after shift 11, so a full field gives 31 * 255 /
        // 31 = 255; an 8-bit mask of 0xFF0000 gives the byte unchanged.
        auto channel = [](unsigned long pixel, unsigned long mask) {
            if (!mask)
                return 0u;
            int shift = 0;
            while (!(mask & 1)) {
                mask >>= 1;
                shift++;
            }
            return static_cast<unsigned>(((pixel >> shift) & mask) * 255 / mask);
        };
        for (int j = 0; j < height; j++)
            for (int i = 0; i < width; i++) {
                unsigned long p = XGetPixel(image, i, j);
                grab->rgb[static_cast<size_t>(j) * width + i] = channel(p, image->red_mask) << 16 |
                                                                  channel(p, image->green_mask) << 8 |
                                                                  channel(p, image->blue_mask);
            }
        XDestroyImage(image);
        ok = true;
    }
    XCloseDisplay(dpy);
    return ok;
}

// Saves and restores Allegro's new-bitmap settings and target bitmap around the call, so the
// caller's drawing state is unchanged. The memory bitmap needs no display.
bool test_save_grab(const TestScreenGrab &grab, const std::string &filename)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ANY_24_NO_ALPHA);
    ALLEGRO_BITMAP *b = al_create_bitmap(grab.width, grab.height);
    bool ok = false;
    if (b) {
        al_set_target_bitmap(b);
        for (int y = 0; y < grab.height; y++)
            for (int x = 0; x < grab.width; x++) {
                unsigned v = grab.at(x, y);
                al_put_pixel(x, y, al_map_rgb((v >> 16) & 255, (v >> 8) & 255, v & 255));
            }
        ok = al_save_bitmap(filename.c_str(), b);
        al_destroy_bitmap(b);
    }
    al_restore_state(&state);
    return ok;
}
