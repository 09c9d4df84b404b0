// Native menus: item numbering, click routing and the update cycle.
#include "qvf/menu.h"

#include "qvf/qvf.h"

int qvf_current_menu_id = 1;
QVF_MENU_PROC qvf_menu_proc[QVF_MAX_MENU_ITEMS];
QVF_MENU_UPDATE_PROC qvf_menu_update_proc[QVF_MAX_MENU_ITEMS];
ALLEGRO_MENU *qvf_menu[QVF_MAX_MENU_ITEMS];
bool qvf_menus_allowed = true;
bool qvf_refresh_menus_needed = false;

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
    // made for. Wait for that resize, then give the drawing area its size
    // back: the window grows by the menu bar instead.
    const int width = al_get_display_width(qvf_display);
    const int height = al_get_display_height(qvf_display);
    ALLEGRO_EVENT_QUEUE *resizes = al_create_event_queue();
    if (resizes)
        al_register_event_source(resizes, al_get_display_event_source(qvf_display));
    al_set_display_menu(qvf_display, menu);
    if (resizes) {
        ALLEGRO_EVENT event;
        double until = al_get_time() + 1.0;
        while (al_get_time() < until && al_wait_for_event_timed(resizes, &event, 0.05)) {
            if (event.type == ALLEGRO_EVENT_DISPLAY_RESIZE)
                break;
        }
        al_destroy_event_queue(resizes);
    }
    al_acknowledge_resize(qvf_display);
    if (al_get_display_width(qvf_display) != width || al_get_display_height(qvf_display) != height)
        al_resize_display(qvf_display, width, height);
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
