// The menu bar: its menus and items, and the update procedures that enable,
// disable and check items before each tick.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>

struct APP_STATE;

// Builds the menu bar and attaches it to the window; false on failure.
bool app_setup_menus(APP_STATE *app);

int ui_update_menu(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_undo(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_redo(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_paste(ALLEGRO_MENU *menu, int id, void *data);
int ui_update_menu_tool(ALLEGRO_MENU *menu, int id, void *data);
