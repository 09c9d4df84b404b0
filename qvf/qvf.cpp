// Framework start-up, the configuration file, the display and its mapping
// onto the fixed-size virtual screen.
#include "qvf/qvf.h"

#include "qvf/data_directory.h"
#include "qvf/menu.h"
#include "qvf/start_trace.h"
#include "qvf/view.h"

#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_native_dialog.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// The one window the framework owns; it stays null until the first qvf_set_gfx_mode, and whether
// it is null decides if a call makes a new display or changes this one.
ALLEGRO_DISPLAY *qvf_display = nullptr;
ALLEGRO_EVENT_QUEUE *qvf_queue = nullptr;
ALLEGRO_TIMER *qvf_timer = nullptr;
ALLEGRO_CONFIG *qvf_config = nullptr;
// Path of the settings file; it stays empty when no settings directory was found, and loading then
// starts an empty configuration.
char qvf_config_filename[1024];
ALLEGRO_PATH *qvf_config_path = nullptr;
ALLEGRO_PATH *qvf_data_path = nullptr;
ALLEGRO_PATH *qvf_temp_path = nullptr;
char qvf_window_title[1024];
QVF_PROC qvf_logic_proc = nullptr;
QVF_PROC qvf_render_proc = nullptr;
void *qvf_user_data = nullptr;
// Numbered options that the program can read. They are loaded from the "Options" section as keys
// "Key 0", "Key 1" and so on, and each one that has no key keeps its zero.
int qvf_option[QVF_MAX_OPTIONS];
int qvf_flags = 0;
bool qvf_quit = false;
char *qvf_developer_name = nullptr;
char *qvf_package_name = nullptr;
// The size the program draws at, taken from the width and height given when the display is made;
// everything below maps it onto the real window.
int qvf_virtual_display_width = 0, qvf_virtual_display_height = 0;
int qvf_display_width = 0, qvf_display_height = 0;
int qvf_display_offset_x = 0, qvf_display_offset_y = 0;
float qvf_display_scale_x = 1.0f, qvf_display_scale_y = 1.0f;
// The inverse of the display scale: it turns window pixels back into virtual pixels, for example
// 320 / 1066 = 0.300 when 320 virtual columns fill 1066 window columns.
float qvf_mouse_scale_x = 1.0f, qvf_mouse_scale_y = 1.0f;
ALLEGRO_COLOR qvf_color_white, qvf_color_black;
ALLEGRO_JOYSTICK *qvf_joystick[QVF_MAX_JOYSTICKS];
QVF_VIEW *qvf_default_view = nullptr;
QVF_VIEW *qvf_current_view = nullptr;
QVF_SIZE_PROC qvf_window_size_proc = nullptr;

static const char *const QVF_ORGANISATION_NAME = "va-v";
static const char *const QVF_PACKAGE_NAME = "pld-avatar-editor";
static const char *const QVF_DATA_MARKER = "data/qvf.dat";
// Allegro's "no preference" for the position of new windows.
static const int QVF_NO_WINDOW_POSITION = INT_MAX;

// A value counts as true only when it is exactly "true".
bool qvf_config_is_true(const char *section, const char *key)
{
    // With no configuration loaded, every setting reads as false.
    const char *value = qvf_config ? al_get_config_value(qvf_config, section, key) : nullptr;
    return value && strcmp(value, "true") == 0;
}

static const char *config_value(const char *key)
{
    // Reads only from the "QVF" section, where the display and window settings live.
    return qvf_config ? al_get_config_value(qvf_config, "QVF", key) : nullptr;
}

// Stores the number as decimal text in memory only; nothing reaches the disk until
// qvf_save_config.
static void set_config_int(const char *section, const char *key, int value)
{
    if (!qvf_config)
        return;
    char text[32];
    snprintf(text, sizeof(text), "%d", value);
    al_set_config_value(qvf_config, section, key, text);
}

// Returns null when al_malloc fails, so callers test the copy before using it.
static char *copy_to_heap(const char *text)
{
    size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(al_malloc(size));
    if (copy)
        memcpy(copy, text, size);
    return copy;
}

static void copy_text(char *dest, size_t size, const char *src)
{
    snprintf(dest, size, "%s", src ? src : "");
}

void qvf_setup_directories(const ALLEGRO_PATH *path)
{
    if (!path)
        return;
    // Keep the path and up to 15 shorter copies, stopping at one that exists.
    const int max_paths = 16;
    std::string paths[max_paths];
    int count = 0;
    // The path is walked on a clone so that the caller's path is left as it was.
    ALLEGRO_PATH *walk = al_clone_path(path);
    if (!walk)
        return;
    // For a/b/c where only a exists, the loop records a/b/c, a/b and a, then stops at a. The
    // reverse loop below makes a, then a/b, then a/b/c, so each parent exists before its child is
    // made.
    while (count < max_paths) {
        paths[count++] = al_path_cstr(walk, '/');
        // A path with no components left is the root, which ends the walk even when nothing on the
        // way exists.
        if (al_filename_exists(paths[count - 1].c_str()) || al_get_path_num_components(walk) == 0)
            break;
        al_drop_path_tail(walk);
    }
    al_destroy_path(walk);
    for (int i = count - 1; i >= 0; i--)
        al_make_directory(paths[i].c_str());
}

// The settings file is read from the real file system whatever file interface the program has
// installed, and that interface is put back afterwards. A missing or unreadable file gives an
// empty configuration instead.
static void load_config(void)
{
    const ALLEGRO_FILE_INTERFACE *remembered = al_get_new_file_interface();
    al_set_standard_file_interface();
    qvf_config = al_load_config_file(qvf_config_filename);
    al_set_new_file_interface(remembered);
    if (!qvf_config)
        qvf_config = al_create_config();
}

// Writes through the standard file interface, as load_config reads, and restores the one in use.
// False when there is no configuration or the write fails.
bool qvf_save_config(void)
{
    if (!qvf_config)
        return false;
    const ALLEGRO_FILE_INTERFACE *remembered = al_get_new_file_interface();
    al_set_standard_file_interface();
    bool ok = al_save_config_file(qvf_config_filename, qvf_config);
    al_set_new_file_interface(remembered);
    return ok;
}

// An option number out of range is ignored. Otherwise the value is changed both in memory and in
// the configuration, ready for the next save.
void qvf_set_option(int option, int value)
{
    if (option < 0 || option >= QVF_MAX_OPTIONS)
        return;
    qvf_option[option] = value;
    char key[32];
    snprintf(key, sizeof(key), "Key %d", option);
    set_config_int("Options", key, value);
}

// Runs after load_config. atoi turns text that is not a number into 0.
static void load_options(void)
{
    for (int i = 0; i < QVF_MAX_OPTIONS; i++) {
        char key[32];
        snprintf(key, sizeof(key), "Key %d", i);
        const char *value = al_get_config_value(qvf_config, "Options", key);
        if (value)
            qvf_option[i] = atoi(value);
    }
}

// Records where the window is and saves the settings before raising qvf_quit, so a later run can
// put the window back when save_window_pos is true.
void qvf_exit(void)
{
    if (qvf_display) {
        int x = 0, y = 0;
        al_get_window_position(qvf_display, &x, &y);
        set_config_int("QVF", "window_pos_x", x);
        set_config_int("QVF", "window_pos_y", y);
    }
    qvf_save_config();
    qvf_quit = true;
}

void qvf_compute_base_transform(int real_width, int real_height)
{
    const int vw = qvf_virtual_display_width;
    const int vh = qvf_virtual_display_height;

    qvf_display_offset_x = 0;
    qvf_display_offset_y = 0;
    qvf_display_scale_x = 1.0f;
    qvf_display_scale_y = 1.0f;
    qvf_display_width = real_width;
    qvf_display_height = real_height;

    // Setting either offset key switches off the automatic fit. The width and height keys count
    // only then, because the automatic branch below sets both back to the real size.
    bool manual = false;
    if (const char *v = config_value("display_offset_x")) {
        qvf_display_offset_x = atoi(v);
        manual = true;
    }
    if (const char *v = config_value("display_offset_y")) {
        qvf_display_offset_y = atoi(v);
        manual = true;
    }
    if (const char *v = config_value("display_width"))
        qvf_display_width = atoi(v);
    if (const char *v = config_value("display_height"))
        qvf_display_height = atoi(v);

    if (!manual) {
        qvf_display_width = real_width;
        qvf_display_height = real_height;
        // Example: virtual 320x240 in a 1280x800 window. Here d = 0.625 and r_full = 0.75, so
        // without QVF_FILL_SCREEN the picture is pillarboxed: width 800 / 0.75 = 1066, offset_x
        // 106, height 800. With QVF_FILL_SCREEN the other branch gives height 960 and offset_y
        // -80, which crops the top and bottom.
        if ((qvf_flags & QVF_FORCE_ASPECT) && real_width > 0 && vw > 0) {
            const double rw = real_width, rh = real_height;
            const double d = rh / rw;
            const double r_full = static_cast<double>(vh) / vw;
            // The ratio rounded to float precision is used for the sizes, while the double ratio
            // decides between the branches.
            const double r = static_cast<float>(r_full);
            const bool fill = (qvf_flags & QVF_FILL_SCREEN) != 0;
            const bool pillar = fill ? d > r_full : d <= r_full;
            if (pillar) {
                qvf_display_offset_x = static_cast<int>((rw - rh / r) * 0.5);
                qvf_display_offset_y = 0;
                qvf_display_width = static_cast<int>(rh / r);
                qvf_display_height = real_height;
            } else {
                qvf_display_offset_x = 0;
                qvf_display_offset_y = static_cast<int>((rh - rw * r) * 0.5);
                qvf_display_width = real_width;
                qvf_display_height = static_cast<int>(rw * r);
            }
        }
    }

    // Each scale is left at its last value when the size it would divide by is zero. The display
    // scale is first reset to 1, but the mouse scale is not.
    if (vw > 0 && vh > 0) {
        qvf_display_scale_x = static_cast<float>(static_cast<double>(qvf_display_width) / vw);
        qvf_display_scale_y = static_cast<float>(static_cast<double>(qvf_display_height) / vh);
    }
    if (qvf_display_width != 0 && qvf_display_height != 0) {
        qvf_mouse_scale_x = static_cast<float>(static_cast<double>(vw) / qvf_display_width);
        qvf_mouse_scale_y = static_cast<float>(static_cast<double>(vh) / qvf_display_height);
    }
}

// Does nothing until a display exists.
void qvf_get_base_transform(void)
{
    if (!qvf_display)
        return;
    qvf_compute_base_transform(al_get_display_width(qvf_display), al_get_display_height(qvf_display));
}

// Clears any position asked for, so the next window is placed by the system; INT_MAX means no
// preference to Allegro.
static void finish_mode_change(void)
{
    al_set_new_window_position(QVF_NO_WINDOW_POSITION, QVF_NO_WINDOW_POSITION);
}

int qvf_choose_display_flags(int flags)
{
    const bool real_fullscreen = qvf_config_is_true("QVF", "real_fullscreen");
    int result_flags = 0;

    // force_window overrides both the program's request and force_fullscreen. real_fullscreen then
    // chooses between exclusive fullscreen and a fullscreen window.
    bool fullscreen = ((flags & QVF_USE_FULLSCREEN) || qvf_config_is_true("QVF", "force_fullscreen")) &&
                      !qvf_config_is_true("QVF", "force_window");
    // Besides returning Allegro flags, this keeps qvf_flags in step with what was chosen, so later
    // code can test qvf_flags alone.
    if (fullscreen) {
        result_flags |= real_fullscreen ? ALLEGRO_FULLSCREEN : ALLEGRO_FULLSCREEN_WINDOW;
        qvf_flags |= QVF_USE_FULLSCREEN;
    } else {
        qvf_flags &= ~QVF_USE_FULLSCREEN;
    }
    if (flags & QVF_RESIZABLE) {
        result_flags |= ALLEGRO_RESIZABLE;
        qvf_flags |= QVF_RESIZABLE;
    } else {
        qvf_flags &= ~QVF_RESIZABLE;
    }
    if (qvf_config_is_true("QVF", "force_opengl") || (flags & QVF_USE_OPENGL)) {
        result_flags |= ALLEGRO_OPENGL;
        qvf_flags |= QVF_USE_OPENGL;
    }
    // A force_aspect_ratio key decides whenever it is present; only when it is absent does the
    // program's flag count.
    if (config_value("force_aspect_ratio")) {
        if (qvf_config_is_true("QVF", "force_aspect_ratio"))
            qvf_flags |= QVF_FORCE_ASPECT;
        else
            qvf_flags &= ~QVF_FORCE_ASPECT;
    } else {
        qvf_flags = (qvf_flags & ~QVF_FORCE_ASPECT) | (flags & QVF_FORCE_ASPECT);
    }
    // The fill flag is only ever added here. force_letterbox is the one setting that takes it
    // away.
    if (flags & QVF_FILL_SCREEN)
        qvf_flags |= QVF_FILL_SCREEN;
    if (qvf_config_is_true("QVF", "force_letterbox"))
        qvf_flags &= ~QVF_FILL_SCREEN;

    // The native menu bar (GTK) attaches only to displays made as GTK
    // top-level windows.
    result_flags |= ALLEGRO_GTK_TOPLEVEL;
    return result_flags;
}

// Whether the new display still lacks its icon.
static bool icon_pending = false;

// The icon is set once for each display made: create_display arms it, and every call after the
// first does nothing.
void qvf_finish_display(void)
{
    if (!icon_pending || !qvf_display)
        return;
    icon_pending = false;
    qvf_set_windows_icon("allegro_icon");
    qvf_trace_start("window icon set");
}

static int create_display(int width, int height, int flags)
{
    if (qvf_config_is_true("QVF", "force_resizable"))
        flags |= QVF_RESIZABLE;
    if (flags & QVF_RECORDED_FLAG)
        qvf_flags |= QVF_RECORDED_FLAG;

    // A square size counts as portrait.
    al_set_new_display_option(ALLEGRO_SUPPORTED_ORIENTATIONS,
                              width > height ? ALLEGRO_DISPLAY_ORIENTATION_LANDSCAPE
                                             : ALLEGRO_DISPLAY_ORIENTATION_PORTRAIT,
                              ALLEGRO_REQUIRE);
    // Frames are drawn only when something changed, so the window must say
    // when the desktop lost its contents.
    al_set_new_display_flags(qvf_choose_display_flags(flags) | ALLEGRO_GENERATE_EXPOSE_EVENTS);
    al_set_new_display_option(ALLEGRO_VSYNC, 1, ALLEGRO_SUGGEST);

    int w = width, h = height;
    const char *cw = config_value("display_width");
    const char *ch = config_value("display_height");
    // A saved size is used only when both keys exist. qvf_window_size_proc may still change it,
    // but the virtual size stays the width and height passed in.
    if (cw && ch) {
        w = atoi(cw);
        h = atoi(ch);
    }
    if (qvf_window_size_proc)
        qvf_window_size_proc(&w, &h);

    bool move_window = false;
    int wx = 0, wy = 0;
    if (qvf_config_is_true("QVF", "save_window_pos")) {
        const char *px = config_value("window_pos_x");
        const char *py = config_value("window_pos_y");
        if (px && py) {
            wx = atoi(px);
            wy = atoi(py);
            move_window = true;
        }
    }

    int result = QVF_GFX_OK;
    qvf_display = al_create_display(w, h);
    qvf_trace_start("window made");
    // When the display cannot be made as asked, the second try drops fullscreen and OpenGL and
    // keeps only resizability. Success then reports QVF_GFX_FALLBACK and clears the fullscreen
    // flag.
    if (!qvf_display) {
        al_set_new_display_flags(((flags & QVF_RESIZABLE) ? ALLEGRO_RESIZABLE : 0) | ALLEGRO_GTK_TOPLEVEL |
                                 ALLEGRO_GENERATE_EXPOSE_EVENTS);
        qvf_display = al_create_display(w, h);
        if (!qvf_display)
            return QVF_GFX_FAILED;
        qvf_flags &= ~QVF_USE_FULLSCREEN;
        result = QVF_GFX_FALLBACK;
    }

    // In qvf_initialize the queue is made before the display, so the display's events reach it.
    if (qvf_queue)
        al_register_event_source(qvf_queue, al_get_display_event_source(qvf_display));
    // The virtual size must be set before qvf_get_base_transform, which divides by it.
    qvf_virtual_display_width = width;
    qvf_virtual_display_height = height;
    qvf_get_base_transform();
    al_set_window_title(qvf_display, qvf_window_title);
    if (move_window)
        al_set_window_position(qvf_display, wx, wy);

    // The icon is set after the first frame (qvf_finish_display) and stays
    // with the window through later mode changes.
    icon_pending = true;
    finish_mode_change();
    return result;
}

static bool display_is_fullscreen(void)
{
    return (al_get_display_flags(qvf_display) & (ALLEGRO_FULLSCREEN_WINDOW | ALLEGRO_FULLSCREEN)) != 0;
}

// An existing display cannot gain or lose resizability, so such a request fails with
// QVF_GFX_NOT_POSSIBLE and nothing changes. Fullscreen here always means a fullscreen window,
// whatever real_fullscreen says.
static int change_display(int width, int height, int flags)
{
    if (qvf_config_is_true("QVF", "force_resizable"))
        flags |= QVF_RESIZABLE;

    int result = QVF_GFX_OK;
    if ((flags & QVF_RESIZABLE) != (qvf_flags & QVF_RESIZABLE)) {
        result = QVF_GFX_NOT_POSSIBLE;
    } else if (flags & QVF_USE_FULLSCREEN) {
        // Going fullscreen keeps the window's current size request. The width and height are
        // applied only when ending up windowed.
        if (!display_is_fullscreen()) {
            if (al_set_display_flag(qvf_display, ALLEGRO_FULLSCREEN_WINDOW, true))
                qvf_flags |= QVF_USE_FULLSCREEN;
            else
                result = QVF_GFX_NOT_POSSIBLE;
        }
    } else {
        if (display_is_fullscreen()) {
            if (al_set_display_flag(qvf_display, ALLEGRO_FULLSCREEN_WINDOW, false))
                qvf_flags &= ~QVF_USE_FULLSCREEN;
            else
                result = QVF_GFX_NOT_POSSIBLE;
        }
        if (result == QVF_GFX_OK && !al_resize_display(qvf_display, width, height))
            result = QVF_GFX_FAILED;
    }

    // After a change that worked, the size the window really got is what the menu keeps, what the
    // settings record and what the transform uses. The default view is then marked for update and
    // selected again to match.
    if (result == QVF_GFX_OK) {
        qvf_set_menu_display_size(qvf_display, al_get_display_width(qvf_display), al_get_display_height(qvf_display));
        set_config_int("QVF", "display_width", al_get_display_width(qvf_display));
        set_config_int("QVF", "display_height", al_get_display_height(qvf_display));
        qvf_get_base_transform();
        if (qvf_default_view) {
            qvf_default_view->need_update = true;
            qvf_select_view(qvf_default_view);
        }
    }
    // Runs on every path, including failures.
    finish_mode_change();
    return result;
}

// The first call makes the display and every later call changes it, so the flags a program passes
// later are judged against the existing window.
int qvf_set_gfx_mode(int width, int height, int flags)
{
    if (!qvf_display)
        return create_display(width, height, flags);
    return change_display(width, height, flags);
}

// Returns the slot this joystick was stored in at start-up, or -1 when joysticks are not installed
// or it is not one of them.
int qvf_get_joystick_number(ALLEGRO_JOYSTICK *joystick)
{
    int count = al_is_joystick_installed() ? al_get_num_joysticks() : 0;
    for (int i = 0; i < count && i < QVF_MAX_JOYSTICKS; i++) {
        if (qvf_joystick[i] && qvf_joystick[i] == joystick)
            return i;
    }
    return -1;
}

void qvf_android_support_helper(void) {}
void qvf_open_edit_box(void) {}
void qvf_show_soft_keyboard(void) {}

// Returns null when the settings path cannot be cloned. The caller then leaves the file name
// empty.
static ALLEGRO_PATH *make_config_filename(void)
{
    ALLEGRO_PATH *file = al_clone_path(qvf_config_path);
    if (file)
        al_set_path_filename(file, "settings.ini");
    return file;
}

// The first directory holding the marker file becomes the working
// directory; when none does, the working directory stays.
static void find_data_directory(void)
{
    // Each candidate is joined to the marker with no separator added, so a non-empty candidate is
    // expected to end in one. An empty candidate means the current directory and changes nothing.
    for (const std::string &dir : qvf_data_directory_candidates()) {
        if (!al_filename_exists((dir + QVF_DATA_MARKER).c_str()))
            continue;
        if (!dir.empty())
            al_change_directory(dir.c_str());
        return;
    }
}

// Whether the program asked for sound at start-up.
static bool sound_wanted = false;

// Stops at the first step that fails; 16 samples are reserved for playing at once.
static bool install_audio(void)
{
    return al_install_audio() && al_reserve_samples(16) && al_init_acodec_addon();
}

// The device is tried only once: after a failure every later call returns false without trying
// again. Once it works, every later call returns true at once.
bool qvf_start_sound(void)
{
    if (qvf_flags & QVF_USE_SOUND)
        return true;
    if (!sound_wanted)
        return false;
    sound_wanted = false; // tried once
    if (install_audio())
        qvf_flags |= QVF_USE_SOUND;
    return (qvf_flags & QVF_USE_SOUND) != 0;
}

// Returns 1 when everything started and 0 at the first failure, after printing why. The order
// matters: settings are read before the display because making it consults them, the queue exists
// before the display, and inputs are installed before their sources are registered.
int qvf_initialize(const char *name, int width, int height, double fps, QVF_PROC logic_proc,
                   QVF_PROC render_proc, int flags, void *data)
{
    qvf_developer_name = copy_to_heap(QVF_ORGANISATION_NAME);
    qvf_package_name = copy_to_heap(QVF_PACKAGE_NAME);

    qvf_trace_start("framework start");
    // Passing atexit lets Allegro shut itself down when the program exits.
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        printf("Could not initialize Allegro!\n");
        return 0;
    }
    al_set_app_name(name);
    if (qvf_developer_name)
        al_set_org_name(qvf_developer_name);

    // These paths are looked up before find_data_directory changes the working directory at the
    // end.
    qvf_config_path = al_get_standard_path(ALLEGRO_USER_SETTINGS_PATH);
    qvf_data_path = al_get_standard_path(ALLEGRO_USER_DATA_PATH);
    qvf_temp_path = al_get_standard_path(ALLEGRO_TEMP_PATH);
    qvf_setup_directories(qvf_config_path);
    qvf_setup_directories(qvf_data_path);

    // Starts empty, so a missing settings path still leaves a valid, empty file name.
    qvf_config_filename[0] = '\0';
    if (qvf_config_path) {
        if (ALLEGRO_PATH *file = make_config_filename()) {
            copy_text(qvf_config_filename, sizeof(qvf_config_filename), al_path_cstr(file, '/'));
            al_destroy_path(file);
        }
    }
    load_config();
    load_options();
    qvf_trace_start("system installed, settings read");

    if (!al_init_image_addon()) {
        printf("Failed to initialize image add-on!\n");
        return 0;
    }
    al_init_font_addon();
    if (!al_init_ttf_addon()) {
        printf("Failed to initialize TTF add-on!\n");
        return 0;
    }

    // The sound system starts with the first sound (qvf_start_sound): opening
    // the audio device is slow, and a program may never play anything.
    sound_wanted = (flags & QVF_USE_SOUND) != 0;
    if ((flags & QVF_USE_KEYBOARD) && al_install_keyboard())
        qvf_flags |= QVF_USE_KEYBOARD;
    if ((flags & QVF_USE_MOUSE) && al_install_mouse())
        qvf_flags |= QVF_USE_MOUSE;
    if ((flags & QVF_USE_JOYSTICK) && al_install_joystick())
        qvf_flags |= QVF_USE_JOYSTICK;
    qvf_clear_touch_data();
    if ((flags & QVF_USE_TOUCH) && al_install_touch_input())
        qvf_flags |= QVF_USE_TOUCH;

    qvf_trace_start("add-ons and input installed");
    al_init_primitives_addon();
    al_init_native_dialog_addon();

    copy_text(qvf_window_title, sizeof(qvf_window_title), name);
    al_set_new_window_title(qvf_window_title);

    qvf_timer = al_create_timer(1.0 / fps);
    if (!qvf_timer) {
        printf("Failed to create timer!\n");
        return 0;
    }
    qvf_queue = al_create_event_queue();
    if (!qvf_queue) {
        printf("Failed to create event queue!\n");
        return 0;
    }

    qvf_trace_start("primitives, dialog add-on, timer and queue");
    // With QVF_NO_DISPLAY no window and no default view are made, and qvf_display stays null.
    if (flags & QVF_NO_DISPLAY) {
        qvf_flags |= QVF_NO_DISPLAY;
    } else if (qvf_set_gfx_mode(width, height, flags) == QVF_GFX_FAILED) {
        printf("Failed to create display!\n");
        return 0;
    }

    qvf_trace_start("display made");
    if (qvf_flags & QVF_USE_KEYBOARD)
        al_register_event_source(qvf_queue, al_get_keyboard_event_source());
    if (qvf_flags & QVF_USE_MOUSE)
        al_register_event_source(qvf_queue, al_get_mouse_event_source());
    if (qvf_flags & QVF_USE_JOYSTICK) {
        al_register_event_source(qvf_queue, al_get_joystick_event_source());
        // Joysticks are captured once here. qvf_get_joystick_number looks them up by this order.
        for (int i = 0; i < al_get_num_joysticks() && i < QVF_MAX_JOYSTICKS; i++)
            qvf_joystick[i] = al_get_joystick(i);
    }
    if (qvf_flags & QVF_USE_TOUCH)
        al_register_event_source(qvf_queue, al_get_touch_input_event_source());
    al_register_event_source(qvf_queue, al_get_timer_event_source(qvf_timer));

    if (!(flags & QVF_NO_DISPLAY)) {
        // The default view covers the whole virtual screen, with its centre at half the width and
        // half the height.
        qvf_default_view = qvf_create_view(0, 0, width, height, width / 2, height / 2, qvf_flags);
        if (!qvf_default_view) {
            printf("Failed to create default view!\n");
            return 0;
        }
        qvf_select_view(qvf_default_view);
    }

    qvf_color_white = al_map_rgba_f(1, 1, 1, 1);
    qvf_color_black = al_map_rgba_f(0, 0, 0, 1);

    // Affects only bitmaps made from now on.
    al_set_new_bitmap_flags(ALLEGRO_MIN_LINEAR | ALLEGRO_MAG_LINEAR);
    al_inhibit_screensaver(true);

    qvf_logic_proc = logic_proc;
    qvf_render_proc = render_proc;
    qvf_user_data = data;
    qvf_redraw_ticks = QVF_REDRAW_TICKS; // the first frames are always drawn
    qvf_settle_ticks = QVF_SETTLE_TICKS;

    find_data_directory();
    qvf_trace_start("framework started");
    return 1;
}
