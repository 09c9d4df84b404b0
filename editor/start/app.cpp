// The editor's entry point and start-up.
#include "editor/app_state.h"
#include "editor/screen/canvas.h"
#include "editor/screen/screen.h"
#include "editor/start/app.h"

#include "core/palette_loaders.h"
#include "editor/start/command_line.h"
#include "editor/start/display_check.h"
#include "editor/picture/image_files.h"
#include "editor/start/startup.h"
#include "editor/picture/undo.h"
#include "qvf/qvf.h"
#include "qvf/start_trace.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// The directory the user started the program from; start-up may change the
// working directory to the data directory afterwards.
static ALLEGRO_PATH *app_start_directory = nullptr;

static void remember_start_directory(void)
{
    char *cwd = al_get_current_directory();
    if (cwd) {
        app_start_directory = al_create_path_for_directory(cwd);
        al_free(cwd);
    }
}

const ALLEGRO_PATH *app_start_directory_path(void)
{
    if (!app_start_directory)
        remember_start_directory(); // start-up has not run: the directory is still the start one
    return app_start_directory;
}

char *app_resolve_start_path(const char *file)
{
    ALLEGRO_PATH *path = file ? al_create_path(file) : nullptr;
    if (!path)
        return nullptr;
    if (!app_start_directory)
        remember_start_directory(); // start-up has not run: the directory is still the start one
    if (app_start_directory)
        al_rebase_path(app_start_directory, path); // leaves absolute paths alone
    const char *text = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
    size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(al_malloc(size));
    if (copy)
        memcpy(copy, text, size);
    al_destroy_path(path);
    return copy;
}

int app_window_scale(int monitor_width, int monitor_height)
{
    int sx = monitor_width / APP_VIRTUAL_WIDTH;
    int sy = monitor_height / APP_VIRTUAL_HEIGHT;
    if (sx <= 0)
        sx = 1;
    if (sy <= 0)
        return 0;
    int s = sx < sy ? sx : sy;
    return s != 1 ? s : 0;
}

// The window's scale on the first monitor (0: none).
static int monitor_window_scale(ALLEGRO_MONITOR_INFO *info)
{
    if (!al_get_monitor_info(0, info))
        return 0;
    return app_window_scale(info->x2 - info->x1, info->y2 - info->y1);
}

// The window is made at its scaled size at once, sparing the desktop a
// resize before the first frame.
static void choose_window_size(int *width, int *height)
{
    ALLEGRO_MONITOR_INFO info;
    if (int s = monitor_window_scale(&info)) {
        *width = APP_VIRTUAL_WIDTH * s;
        *height = APP_VIRTUAL_HEIGHT * s;
    }
}

static void scale_window(void)
{
    ALLEGRO_MONITOR_INFO info;
    int s = monitor_window_scale(&info);
    if (!s)
        return;
    const int w = APP_VIRTUAL_WIDTH * s, h = APP_VIRTUAL_HEIGHT * s;
    if (qvf_display && al_get_display_width(qvf_display) == w && al_get_display_height(qvf_display) == h) {
        // Made at this size: only the settings are told, as a mode change
        // would.
        char text[32];
        snprintf(text, sizeof(text), "%d", w);
        al_set_config_value(qvf_config, "QVF", "display_width", text);
        snprintf(text, sizeof(text), "%d", h);
        al_set_config_value(qvf_config, "QVF", "display_height", text);
    } else {
        qvf_set_gfx_mode(w, h, qvf_flags);
    }
    // The window grew from where the desktop placed it at its first size, so
    // its lower part may now be off the screen: centre it on the monitor,
    // unless it was put back where the user left it.
    const bool restored = qvf_config_is_true("QVF", "save_window_pos") &&
                          al_get_config_value(qvf_config, "QVF", "window_pos_x") &&
                          al_get_config_value(qvf_config, "QVF", "window_pos_y");
    if (qvf_display && !restored) {
        int x = info.x1 + (info.x2 - info.x1 - al_get_display_width(qvf_display)) / 2;
        int y = info.y1 + (info.y2 - info.y1 - al_get_display_height(qvf_display)) / 2;
        al_set_window_position(qvf_display, x > info.x1 ? x : info.x1, y > info.y1 ? y : info.y1);
    }
}

bool app_initialize(APP_STATE *app, int argc, char **argv)
{
    memset(app, 0, sizeof(*app));
    remember_start_directory();

    // The command line comes before the display: its modes need none.
    if (app_run_command_line(app, argc, argv))
        return false;
    qvf_trace_start("command line read");
    if (!app_display_available()) {
        app->command_line_done = true;
        app->exit_status = 1;
        return false;
    }

    qvf_window_size_proc = choose_window_size;
    if (!qvf_initialize("Pello Deluxe Avatar Editor", APP_VIRTUAL_WIDTH, APP_VIRTUAL_HEIGHT, 60.0, app_logic,
                        app_render, APP_QVF_FLAGS, app)) {
        printf("Error initializing QVF\n");
        return false;
    }
    scale_window();
    qvf_trace_start("window scaled");
    qvf_pointer_moves_redraw = false; // app_logic asks for the frames the pointer needs
    qvf_first_frame_at_once = true;     // the window waits for its first picture
    qvf_idle_proc = app_at_rest;

    al_set_new_bitmap_flags(ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    app_load_pixels_as_stored();

    pello_register_resource_loaders();
    return app_start_editor(app);
}

void app_main(int argc, char **argv)
{
    static APP_STATE app;
    int status = 0;
    bool start_failed = false;
    if (app_initialize(&app, argc, argv)) {
        qvf_run();
    } else if (app.command_line_done) {
        status = app.exit_status;
    } else {
        printf("Error: could not initialize QVF!\n");
        status = 1;
        start_failed = true;
    }
    // The undo history belongs to this run only.
    undo_remove_history();
    // Allegro's GTK thread (menus and file dialogs) is left in gtk_main by
    // Allegro's shutdown, so on a plain exit() the shared libraries'
    // destructors run while it still reads X events. With `exit(status)` in
    // place of the lines below, `tools/start-up-campaign.sh
    // build/pld-avatar-editor 100` saw 2 of 100 starts crash on Ctrl+Q (and,
    // while the X server check still ran in a child process, 0 of 100, and 1
    // of 100 with `busy`), each with SIGSEGV in the GTK thread at
    // pthread_mutex_lock(NULL) <- XextFindDisplay <- libXi <- _XEnq <-
    // _XReply <- XSync <- gdk_flush <- gtk_main, the main thread in _dl_fini.
    // So Allegro is shut down while everything is whole, and the process
    // leaves without the destructors. After a failed start-up things may not
    // be whole (a display Allegro could not finish), and nothing is left to
    // save: the process just ends.
    if (!start_failed)
        al_uninstall_system();
    fflush(stdout);
    fflush(stderr);
    _exit(status);
}
