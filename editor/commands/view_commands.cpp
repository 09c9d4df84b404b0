/*
 * Keeps the table of drawing aids and switches them: each row holds a member pointer into
 * APP_STATE, so one toggle function and one update procedure serve every aid. A View item's id
 * leads back to its row through app->view_menu_item, which is indexed like app_view_aids. Toggling
 * flips the bool, saves the configuration and refreshes the menus; the update procedure then sets
 * the item's check mark from that same bool.
 */
#include "editor/commands/view_commands.h"

#include "editor/start/config.h"
#include "qvf/menu.h"

// Adding an aid: its switch in APP_STATE and one row here.
const APP_VIEW_AID app_view_aids[] = {
    {"&Grid\tG", ALLEGRO_KEY_G, &APP_STATE::grid, "pixel_grid"},
    {"&Mirror Drawing\tM", ALLEGRO_KEY_M, &APP_STATE::mirror, "mirror_drawing"},
    {"&Onion Skin\tO", ALLEGRO_KEY_O, &APP_STATE::onion, "onion_skin"},
    {"&Pixel-Perfect Pencil\tP", ALLEGRO_KEY_P, &APP_STATE::pixel_perfect, "pixel_perfect"},
};
const int app_view_aid_count = static_cast<int>(sizeof app_view_aids / sizeof app_view_aids[0]);
// view_menu_item keeps one id per row, so the table may have at most APP_VIEW_AID_MAX rows.
static_assert(sizeof app_view_aids / sizeof app_view_aids[0] <= APP_VIEW_AID_MAX, "room for every aid's item");

namespace {

// The aid whose View item has this id, or -1.
int aid_of_item(const APP_STATE *app, int id)
{
    // An id of 0 never matches, so a slot still holding 0 is not taken for an aid's item.
    for (int i = 0; i < app_view_aid_count; i++)
        if (id > 0 && app->view_menu_item[i] == id)
            return i;
    return -1;
}

}  // namespace

void app_toggle_view_aid(APP_STATE *app, int index)
{
    // An unknown item (aid_of_item gave -1) changes nothing and saves nothing.
    if (index < 0 || index >= app_view_aid_count)
        return;
    bool &on = app->*app_view_aids[index].on;
    on = !on;
    ui_save_config(app);
    qvf_refresh_menus();
}

int ui_menu_proc_view_aid(int id, void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    app_toggle_view_aid(app, aid_of_item(app, id));
    return 0;
}

int ui_update_menu_view_aid(ALLEGRO_MENU *menu, int id, void *data)
{
    const APP_STATE *app = static_cast<const APP_STATE *>(data);
    const int aid = aid_of_item(app, id);
    if (aid >= 0)
        qvf_set_menu_item_flags(menu, id, app->*app_view_aids[aid].on ? ALLEGRO_MENU_ITEM_CHECKED : 0);
    return 0;
}
