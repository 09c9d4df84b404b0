// The real editor as a user meets it, run on the X server named by DISPLAY
// (e.g. under xvfb-run): how long from exec until its first screen is
// complete, against a plain Allegro program that only shows a window like
// the editor's (plain_window, built beside this benchmark), and how much
// processor time the editor takes while its window is open and nothing
// happens and while the pointer circles over the canvas.
//
// Start-up: the time from exec to the last change of the program's window
// before it stays still for a second (the X server reports drawing through
// the Damage extension; the window's pixels are then compared with the last
// ones seen, at most every 20 ms, so drawing the same picture again is not a
// change; a change is dated by the last drawing reported before the read
// that found it). The program and the plain window take turns, one start
// each per round (which goes first alternates), and the program's figure is
// printed as a ratio to the plain window's.
// CPU: the program's user and system time over 20 s, as a share of one core
// (`--seconds 0` leaves it out).
// Each figure is the median of the rounds (3 by default, `--runs N`).
//
// Usage: editor_session_bench [--runs N] [--seconds S] [--trace] [program [args...]]
// With --trace the programs' standard error is kept and PLD_START_TRACE is
// set to the time of the exec, so the editor's start-up steps are printed on
// the same clock as the figures here.
// Without a program the built editor is measured; another program (another
// build of the editor, or another pixel editor for a comparison) is measured
// the same way, its window found by its process id.
// Goals for the editor: first complete screen within 1.3 times the plain
// window's; idle under 1 % of a core; pointer moving over the canvas under
// 10 %.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <ftw.h>
#include <chrono>
#include <math.h>
#include <stdint.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool trace = false;

// Starts `argv` in directory `dir` with HOME there; the child's process id.
pid_t start(const std::vector<std::string> &args, const std::string &dir, bool quiet)
{
    timespec exec_time;
    clock_gettime(CLOCK_REALTIME, &exec_time);
    // The child's freopen would write out a copy of what is still buffered.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    if (trace && quiet) {
        char text[32];
        snprintf(text, sizeof(text), "%lld", static_cast<long long>(exec_time.tv_sec) * 1000000000LL + exec_time.tv_nsec);
        setenv("PLD_START_TRACE", text, 1);
    }
    if (quiet) {
        if (!freopen("/dev/null", "w", stdout) || (!trace && !freopen("/dev/null", "w", stderr)))
            _exit(126);
    }
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// User and system time of a running process, in seconds.
double cpu_seconds(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    char buffer[4096];
    size_t n = fread(buffer, 1, sizeof(buffer) - 1, f);
    fclose(f);
    buffer[n] = '\0';
    const char *p = strrchr(buffer, ')'); // the name may hold spaces
    if (!p)
        return -1;
    unsigned long utime = 0, stime = 0;
    // Fields after the name: state, then 10 numbers before utime and stime.
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The largest viewable window whose _NET_WM_PID is `pid`, searched from the
// root down; 0 when there is none yet.
Window find_window(Display *display, Window window, pid_t pid, long *best_area)
{
    Window found = 0;
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
        if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data)) == pid) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable &&
                static_cast<long>(a.width) * a.height > *best_area) {
                *best_area = static_cast<long>(a.width) * a.height;
                found = window;
            }
        }
        XFree(data);
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; i++)
            if (Window w = find_window(display, children[i], pid, best_area))
                found = w;
        if (children)
            XFree(children);
    }
    return found;
}

// A hash of the pixels of the program's window (0 when it has none yet).
uint64_t window_hash(Display *display, pid_t pid)
{
    long area = 0;
    const Window window = find_window(display, DefaultRootWindow(display), pid, &area);
    if (!window)
        return 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return 0;
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XImage *image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(old);
    if (!image)
        return 0;
    uint64_t h = 1469598103934665603ull ^ (static_cast<uint64_t>(a.width) << 32 | static_cast<uint32_t>(a.height));
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(image->data);
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t v;
        memcpy(&v, p + i, 8);
        h = (h ^ v) * 1099511628211ull;
    }
    XDestroyImage(image);
    return h ? h : 1;
}

struct Session {
    pid_t pid = -1;
    double first_screen_ms = -1; // exec to the last change before a still second
};

// Starts the program and waits for its screen to come to rest (at most
// `limit` seconds).
Session start_and_settle(Display *display, int damage_event, const std::vector<std::string> &args,
                         const std::string &dir, double limit)
{
    Window root = DefaultRootWindow(display);
    Damage damage = XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
    }
    Session s;
    const Clock::time_point exec = Clock::now();
    s.pid = start(args, dir, true);
    // Pixels are read at most every 20 ms; a change they show is dated by
    // the last drawing the server reported before the read (the change came
    // with it or before it), not by the read, which may come up to 20 ms
    // later.
    Clock::time_point last_change = exec, last_look = exec, last_drawing = exec;
    bool changed = false, drawn = false;
    uint64_t seen = 0;
    const int fd = ConnectionNumber(display);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (changed && !drawn && ms_between(last_change, now) >= 1000)
            break;
        if (ms_between(exec, now) >= limit * 1000)
            break;
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == damage_event + XDamageNotify) {
                drawn = true;
                last_drawing = Clock::now();
            }
        }
        if (drawn && ms_between(last_look, now) >= 20) {
            drawn = false;
            last_look = now;
            const uint64_t look = window_hash(display, s.pid);
            if (look != seen) {
                seen = look;
                last_change = last_drawing;
                changed = true;
                if (trace)
                    fprintf(stderr, "bench:    %8.1f ms  the window's pixels changed\n", ms_between(exec, last_change));
            }
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval tv{0, 20000};
        select(fd + 1, &fds, nullptr, nullptr, &tv);
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    if (changed)
        s.first_screen_ms = ms_between(exec, last_change);
    return s;
}

// CPU share of one core used by `pid` over `seconds`, with the pointer
// circling (radius 60 pixels, 100 moves a second) around the middle of the
// window when `circle`.
double cpu_share(Display *display, pid_t pid, double seconds, bool circle)
{
    long area = 0;
    const Window window = find_window(display, DefaultRootWindow(display), pid, &area);
    int cx = DisplayWidth(display, DefaultScreen(display)) / 2, cy = DisplayHeight(display, DefaultScreen(display)) / 2;
    if (window) {
        XWindowAttributes a;
        Window child;
        if (XGetWindowAttributes(display, window, &a))
            XTranslateCoordinates(display, window, DefaultRootWindow(display), a.width / 2, a.height / 2, &cx, &cy,
                                  &child);
    }
    XTestFakeMotionEvent(display, -1, cx + 60, cy, CurrentTime);
    XSync(display, False);
    usleep(300000);
    const double before = cpu_seconds(pid);
    const Clock::time_point begin = Clock::now();
    for (int step = 0;; step++) {
        const double elapsed = ms_between(begin, Clock::now()) / 1000;
        if (elapsed >= seconds)
            break;
        if (circle) {
            const double angle = step * 2 * M_PI / 100; // one turn a second
            XTestFakeMotionEvent(display, -1, cx + static_cast<int>(60 * cos(angle)),
                                 cy + static_cast<int>(60 * sin(angle)), CurrentTime);
            XFlush(display);
        }
        usleep(10000);
    }
    const double wall = ms_between(begin, Clock::now()) / 1000;
    const double after = cpu_seconds(pid);
    if (before < 0 || after < 0)
        return -1;
    return (after - before) / wall * 100;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 3;
    double seconds = 20;
    int first = 1;
    while (first < argc && argv[first][0] == '-') {
        if (!strcmp(argv[first], "--trace")) {
            trace = true;
            first++;
            continue;
        }
        if (first + 1 >= argc)
            break;
        if (!strcmp(argv[first], "--runs"))
            runs = atoi(argv[first + 1]);
        else if (!strcmp(argv[first], "--seconds"))
            seconds = atof(argv[first + 1]);
        else
            break;
        first += 2;
    }
    std::vector<std::string> program;
    for (int i = first; i < argc; i++)
        program.push_back(argv[i]);
    const bool ours = program.empty();
    if (ours)
        program.push_back(PLD_EDITOR_EXE);
    if (runs < 1)
        runs = 1;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        printf("no X display (run it under xvfb-run)\n");
        return 1;
    }
    int damage_event = 0, damage_error = 0, xtest_event, xtest_error, major, minor;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
        !XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor)) {
        printf("the X server lacks the Damage or XTEST extension\n");
        return 1;
    }
    char dir[] = "/tmp/pld-session-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        printf("cannot make a scratch home\n");
        return 1;
    }

    const std::vector<std::string> plain{PLD_PLAIN_WINDOW_EXE};
    std::vector<double> first_screen, plain_screen, idle, moving;
    for (int run = 0; run < runs; run++) {
        Session s, p;
        for (int turn = 0; turn < 2; turn++) {
            if ((turn == 0) == (run % 2 == 0)) {
                p = start_and_settle(display, damage_event, plain, dir, 10);
                stop(p.pid);
            } else {
                s = start_and_settle(display, damage_event, program, dir, 10);
                if (seconds > 0 && s.first_screen_ms >= 0) {
                    idle.push_back(cpu_share(display, s.pid, seconds, false));
                    moving.push_back(cpu_share(display, s.pid, seconds, true));
                }
                stop(s.pid);
            }
        }
        if (s.first_screen_ms < 0 || p.first_screen_ms < 0) {
            printf("run %d: the screen never changed (%s)\n", run + 1, s.first_screen_ms < 0 ? "program" : "plain window");
            continue;
        }
        first_screen.push_back(s.first_screen_ms);
        plain_screen.push_back(p.first_screen_ms);
        printf("run %d: first screen %.0f ms, plain window %.0f ms, ratio %.2f", run + 1, s.first_screen_ms,
               p.first_screen_ms, s.first_screen_ms / p.first_screen_ms);
        if (seconds > 0)
            printf(", idle %.2f %%, pointer moving %.2f %%", idle.back(), moving.back());
        printf("\n");
    }
    if (first_screen.empty())
        return 1;
    printf("%s (median of %zu rounds", program[0].c_str(), first_screen.size());
    if (seconds > 0)
        printf(", %.0f s each for CPU", seconds);
    printf("):\n");
    const double start_ms = median(first_screen), plain_ms = median(plain_screen);
    const double ratio = start_ms / plain_ms;
    printf("  exec to complete first screen: %.0f ms; plain Allegro window %.0f ms; ratio %.2f", start_ms, plain_ms,
           ratio);
    if (ours)
        printf(" (goal: 1.3x or less, %s)", ratio <= 1.3 ? "met" : "NOT met");
    printf("\n");
    if (seconds > 0) {
        const double idle_share = median(idle), moving_share = median(moving);
        printf("  CPU, window open and nothing happening: %.2f %% of a core", idle_share);
        if (ours)
            printf(" (goal: under 1 %%, %s)", idle_share < 1 ? "met" : "NOT met");
        printf("\n  CPU, pointer circling over the window: %.2f %% of a core", moving_share);
        if (ours)
            printf(" (goal: under 10 %%, %s)", moving_share < 10 ? "met" : "NOT met");
        printf("\n");
    }
    XCloseDisplay(display);
    nftw(
        dir, [](const char *path, const struct stat *, int, FTW *) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
    return 0;
}
