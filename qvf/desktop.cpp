// Desktop helpers: the window icon, 8-bit text to UTF-8, opening a URL or
// document with the desktop's handler, and the (silent) debug log.
#include "qvf/menu.h"

#include "qvf/data_directory.h"
#include "qvf/qvf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

FILE *qvf_debug_file = nullptr;

// A display made as a GTK top-level window (needed for the menu bar) keeps
// Allegro's icon on its inner window, where window managers do not look, so
// the icon is also written as _NET_WM_ICON on the outermost window.
static void set_toplevel_icon(const std::vector<ALLEGRO_BITMAP *> &icons)
{
    XID inner = al_get_x_window_id(qvf_display);
    Display *x = inner ? XOpenDisplay(nullptr) : nullptr;
    if (!x)
        return;
    Window top = inner, root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(x, top, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    std::vector<unsigned long> data;
    for (ALLEGRO_BITMAP *icon : icons) {
        const int w = al_get_bitmap_width(icon), h = al_get_bitmap_height(icon);
        data.push_back(static_cast<unsigned long>(w));
        data.push_back(static_cast<unsigned long>(h));
        for (int y = 0; y < h; y++) {
            for (int px = 0; px < w; px++) {
                unsigned char r, g, b, a;
                al_unmap_rgba(al_get_pixel(icon, px, y), &r, &g, &b, &a);
                data.push_back(static_cast<unsigned long>(a) << 24 | static_cast<unsigned long>(r) << 16 |
                               static_cast<unsigned long>(g) << 8 | b);
            }
        }
    }
    XChangeProperty(x, top, XInternAtom(x, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(data.data()), static_cast<int>(data.size()));
    XCloseDisplay(x);
}

void qvf_set_windows_icon(const char *name)
{
    static std::string loaded_name;
    static std::vector<ALLEGRO_BITMAP *> icons;
    if (!qvf_display || !name)
        return;
    if (loaded_name != name) {
        for (ALLEGRO_BITMAP *icon : icons)
            al_destroy_bitmap(icon);
        icons.clear();
        loaded_name = name;
        const int sizes[] = {16, 24, 32, 48, 64, 256};
        // The icon images are "data/<name>_<size>.png", looked up wherever the
        // data folder may be: the window can exist before the data directory
        // has been found.
        for (const std::string &dir : qvf_data_directory_candidates()) {
            for (int size : sizes) {
                std::string file = dir + "data/" + name + "_" + std::to_string(size) + ".png";
                if (!al_filename_exists(file.c_str()))
                    continue;
                ALLEGRO_STATE state;
                al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
                al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
                if (ALLEGRO_BITMAP *icon = al_load_bitmap(file.c_str()))
                    icons.push_back(icon);
                al_restore_state(&state);
            }
            if (!icons.empty())
                break;
        }
    }
    if (icons.empty())
        return;
    al_set_display_icons(qvf_display, static_cast<int>(icons.size()), icons.data());
    set_toplevel_icon(icons);
}

char *qvf_windows_text_to_utf8(const char *text, char *buffer, int size)
{
    ALLEGRO_USTR *utf8 = al_ustr_new("");
    if (!utf8 || !buffer || size <= 0) {
        if (utf8)
            al_ustr_free(utf8);
        return buffer;
    }
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; p++)
        al_ustr_append_chr(utf8, *p);
    const size_t length = al_ustr_size(utf8);
    const size_t limit = static_cast<size_t>(size);
    memcpy(buffer, al_cstr(utf8), length < limit ? length : limit);
    if (length < limit)
        buffer[length] = '\0';
    buffer[size - 1] = '\0';
    al_ustr_free(utf8);
    return buffer;
}

// Hands the URL to xdg-open as a single argument: no shell ever sees it.
// The launcher is detached (double fork), so the call returns at once and
// leaves no zombie behind.
static bool spawn_xdg_open(const char *url)
{
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            char *const argv[] = {const_cast<char *>("xdg-open"), const_cast<char *>(url), nullptr};
            execvp("xdg-open", argv);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool qvf_open_url(const char *url)
{
    if (!url || !*url)
        return false;
    if (qvf_timer)
        al_stop_timer(qvf_timer);
    bool ok = spawn_xdg_open(url);
    if (qvf_timer)
        al_start_timer(qvf_timer);
    return ok;
}

bool qvf_open_debug_log(const char *filename)
{
    qvf_close_debug_log();
    qvf_debug_file = filename ? fopen(filename, "w") : nullptr;
    return qvf_debug_file != nullptr;
}

void qvf_close_debug_log(void)
{
    if (qvf_debug_file)
        fclose(qvf_debug_file);
    qvf_debug_file = nullptr;
}

void qvf_debug_message(const char *format, ...)
{
    (void)format; // debug output is switched off in this build
}
