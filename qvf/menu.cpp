// Native menus: item numbering, click routing and the update cycle.
#include "qvf/menu.h"

#include "qvf/qvf.h"

int qvf_current_menu_id = 1;
QVF_MENU_PROC qvf_menu_proc[QVF_MAX_MENU_ITEMS];
QVF_MENU_UPDATE_PROC qvf_menu_update_proc[QVF_MAX_MENU_ITEMS];
ALLEGRO_MENU *qvf_menu[QVF_MAX_MENU_ITEMS];
bool qvf_menus_allowed = true;
bool qvf_refresh_menus_needed = false;
ALLEGRO_DISPLAY *qvf_menu_display = nullptr;
int qvf_menu_display_width = 0;
int qvf_menu_display_height = 0;
int qvf_menu_display_corrections = 0;

// Allegro's id for a separator: -1 as a 16-bit id.
static const uint16_t QVF_SEPARATOR_ID = 65535;

int qvf_add_menu_item(ALLEGRO_MENU *menu, const char *name, int flags, ALLEGRO_MENU *submenu,
                      QVF_MENU_PROC proc, QVF_MENU_UPDATE_PROC update_proc)
{
    if (!name) {
        if (menu)
            al_append_menu_item(menu, nullptr, QVF_SEPARATOR_ID, 0, nullptr, nullptr);
        return -1;
    }
    if (qvf_current_menu_id >= QVF_MAX_MENU_ITEMS || !menu)
        return -1;
    const int id = qvf_current_menu_id;
    al_append_menu_item(menu, name, static_cast<uint16_t>(id), flags, nullptr, submenu);
    qvf_menu_proc[id] = proc;
    qvf_menu_update_proc[id] = update_proc;
    qvf_menu[id] = menu;
    qvf_current_menu_id++;
    return id;
}

void qvf_reset_menus(void)
{
    qvf_current_menu_id = 1;
}

bool qvf_attach_menu(ALLEGRO_MENU *menu)
{
    if (qvf_queue)
        al_register_event_source(qvf_queue, al_get_default_menu_event_source());
    if (!qvf_display || !menu)
        return true;
    // A GTK window makes room for its menu bar by taking rows from the
    // drawing area, which would then no longer have the size the window was
    // made for. That resize comes as an event whenever GTK gets to it (late
    // on a busy machine); the framework's event handling answers it, and any
    // later one, by giving the drawing area its size back, so the window
    // grows by the menu bar instead.
    qvf_menu_display = qvf_display;
    qvf_menu_display_width = al_get_display_width(qvf_display);
    qvf_menu_display_height = al_get_display_height(qvf_display);
    qvf_menu_display_corrections = 0;
    al_set_display_menu(qvf_display, menu);
    return true;
}

void qvf_set_menu_display_size(ALLEGRO_DISPLAY *display, int width, int height)
{
    if (!qvf_menu_display || display != qvf_menu_display)
        return;
    qvf_menu_display_width = width;
    qvf_menu_display_height = height;
    qvf_menu_display_corrections = 0;
}

bool qvf_keep_display_size(ALLEGRO_DISPLAY *display)
{
    if (!display || display != qvf_menu_display || qvf_menu_display_width <= 0 || qvf_menu_display_height <= 0)
        return false;
    // A window the user may resize, or one filling the screen, takes the
    // size it is given.
    if (al_get_display_flags(display) & (ALLEGRO_RESIZABLE | ALLEGRO_FULLSCREEN | ALLEGRO_FULLSCREEN_WINDOW))
        return false;
    if (al_get_display_width(display) == qvf_menu_display_width &&
        al_get_display_height(display) == qvf_menu_display_height) {
        qvf_menu_display_corrections = 0;
        return false;
    }
    // A window manager that keeps refusing the size (a screen too small for
    // it) is not asked for ever: each request brings another resize.
    if (qvf_menu_display_corrections >= QVF_MAX_DISPLAY_SIZE_CORRECTIONS)
        return false;
    qvf_menu_display_corrections++;
    al_resize_display(display, qvf_menu_display_width, qvf_menu_display_height);
    return true;
}

int qvf_process_menu_click(int id, void *data)
{
    if (!qvf_menus_allowed || id <= 0 || id >= qvf_current_menu_id || !qvf_menu_proc[id])
        return 0;
    return qvf_menu_proc[id](id, data);
}

void qvf_refresh_menus(void)
{
    qvf_refresh_menus_needed = true;
}

void qvf_update_menus(void *data)
{
    if (!qvf_refresh_menus_needed)
        return;
    for (int id = 0; id < qvf_current_menu_id && id < QVF_MAX_MENU_ITEMS; id++) {
        if (qvf_menu_update_proc[id])
            qvf_menu_update_proc[id](qvf_menu[id], id, data);
    }
    qvf_refresh_menus_needed = false;
}

void qvf_enable_menus(bool allowed)
{
    qvf_menus_allowed = allowed;
}

bool qvf_menus_enabled(void)
{
    return qvf_menus_allowed;
}

void qvf_set_menu_item_flags(ALLEGRO_MENU *menu, int item, int flags)
{
    if (!menu)
        return;
    const int current = al_get_menu_item_flags(menu, item);
    if (current < 0)
        return;
    if ((current & ~ALLEGRO_MENU_ITEM_CHECKBOX) != (flags & ~ALLEGRO_MENU_ITEM_CHECKBOX))
        al_set_menu_item_flags(menu, item, flags);
}
