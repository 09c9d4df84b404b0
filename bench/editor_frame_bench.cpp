// The cost of one editor frame: one app_logic and one app_render on the real
// window, with the editor started as usual (run it under an X server, e.g.
// xvfb-run, from the build directory or anywhere beside it). Three moments
// are timed: the pointer resting on the canvas, the pointer moving over it
// while the editor is at rest (only the magnifier changes), a Filled Circle
// stroke in progress, and a floating selection being dragged. For each, the time of
// the logic and render calls alone (what was drawn is shown once afterwards,
// outside the timing) and of a whole frame shown with al_flip_display (which
// waits for the renderer), against the 16.7 ms of a 60 Hz tick. Times are CPU
// time of this thread, on which Mesa's software renderer draws
// (LP_NUM_THREADS=0), so other work on the machine does not count.
// Goal: a whole frame within one 60 Hz tick.
#include "bench/bench_timing.h"
#include "editor/app_state.h"
#include "editor/screen/canvas.h"
#include "editor/screen/screen.h"
#include "editor/start/app.h"
#include "qvf/qvf.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_opengl.h>

#include <algorithm>
#include <functional>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

const int FRAMES = 240;
const int ROUNDS = 3;

APP_STATE app;
// Whether a frame's tick counts down the frames asked for, as the loop's does
// (the moments of a program that asks for frames only when it changes).
bool tick_as_the_loop = false;

// The pointer over canvas pixel (x, y).
void point_at(int x, int y)
{
    const int t = al_get_bitmap_height(app.tool_bitmap[0]);
    qvf_mouse_x = 5 * x + 2;
    qvf_mouse_y = t + 5 * y + 2;
}

// Best average per frame in milliseconds over a few rounds; `step` sets the
// input for frame i before the logic runs.
double frame_ms(const std::function<void(int)> &step, bool flip)
{
    double best = 1e30;
    for (int round = 0; round < ROUNDS; round++) {
        const double start = bench_thread_cpu_ms();
        for (int i = 0; i < FRAMES; i++) {
            step(i);
            app_logic(&app);
            if (tick_as_the_loop && qvf_redraw_ticks > 0)
                qvf_redraw_ticks--;
            if (flip) {
                qvf_render(true);
            } else {
                app_render(&app);
            }
        }
        const double end = bench_thread_cpu_ms();
        if (!flip)
            al_flip_display(); // what was drawn is shown once, untimed
        best = std::min(best, (end - start) / FRAMES);
    }
    return best;
}

void report(const char *what, const std::function<void(int)> &step)
{
    const double calls = frame_ms(step, false);
    const double frame = frame_ms(step, true);
    printf("%-34s logic + render %.3f ms, whole frame %.3f ms (%.0f%% of a 60 Hz tick)\n", what, calls, frame,
           frame / (1000.0 / 60.0) * 100.0);
    bench_goal("a whole frame within one 60 Hz tick (16.7 ms)", frame <= 1000.0 / 60.0);
}

// The data directory lies beside the folder of this program (the build
// directory) unless the working directory already has it.
void find_data(void)
{
    if (access("data/qvf.dat", F_OK) == 0)
        return;
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return;
    std::string dir(exe, static_cast<size_t>(n));
    for (int up = 0; up < 2 && dir.find('/') != std::string::npos; up++) {
        dir = dir.substr(0, dir.rfind('/'));
        if (access((dir + "/data/qvf.dat").c_str(), F_OK) == 0) {
            if (chdir(dir.c_str()) != 0)
                return;
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The editor's settings go to a scratch home, not the user's.
    char home[] = "/tmp/pld-frame-bench-XXXXXX";
    if (!mkdtemp(home)) {
        printf("cannot make a scratch home\n");
        return 1;
    }
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
    setenv("LP_NUM_THREADS", "0", 0);
    find_data();
    if (!app_initialize(&app, argc > 0 ? 1 : 0, argv)) {
        printf("the editor did not start (is an X server running?)\n");
        return 1;
    }
    typedef const unsigned char *(*GET_STRING)(unsigned int);
    GET_STRING get_string = reinterpret_cast<GET_STRING>(al_get_opengl_proc_address("glGetString"));
    const unsigned char *renderer = get_string ? get_string(GL_RENDERER) : nullptr;
    printf("window %dx%d for the 408x424 virtual screen, renderer %s\n", al_get_display_width(qvf_display),
           al_get_display_height(qvf_display), renderer ? reinterpret_cast<const char *>(renderer) : "unknown");

    app.left_color = al_map_rgb(200, 60, 40);
    app.right_color = al_map_rgb(30, 30, 30);

    report("pointer resting on the canvas", [](int i) { point_at(20 + i % 2, 30); });

    // The window settled and nothing but the pointer changes: each frame
    // shows the magnifier's square only.
    qvf_redraw_ticks = 0;
    qvf_settle_ticks = 0;
    tick_as_the_loop = true;
    report("pointer moving at rest", [](int i) { point_at(20 + i % 9, 30 + i % 4); });
    tick_as_the_loop = false;
    qvf_redraw_ticks = QVF_REDRAW_TICKS;

    app.current_tool = APP_TOOL_FILLED_CIRCLE;
    point_at(5, 5);
    qvf_mouse_button[0] = true;
    app_logic(&app);
    report("Filled Circle stroke in progress", [](int i) { point_at(i % 2 ? 50 : 20, i % 2 ? 40 : 52); });
    qvf_mouse_button[0] = false;
    app_logic(&app);

    app.current_tool = APP_TOOL_SELECT;
    point_at(10, 10);
    qvf_mouse_button[0] = true;
    app_logic(&app);
    point_at(40, 40);
    app_logic(&app);
    qvf_mouse_button[0] = false;
    app_logic(&app);
    point_at(20, 20);
    qvf_mouse_button[0] = true;
    app_logic(&app); // lifts the selection
    report("floating selection being dragged", [](int i) { point_at(20 + i % 7, 20 + i % 5); });
    qvf_mouse_button[0] = false;
    app_logic(&app);
    // As the editor does: shut Allegro down, then leave without the
    // libraries' exit-time destructors racing its toolkit thread.
    fflush(stdout);
    al_uninstall_system();
    _exit(0);
}
