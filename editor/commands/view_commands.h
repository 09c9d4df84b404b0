// The View menu: the drawing aids, each a switch of the application state
// with its key (pressed without Ctrl), its check box in the View menu and
// its key in settings.ini. One row of app_view_aids adds an aid to all
// three.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>

#include "editor/app_state.h"

struct APP_VIEW_AID {
    const char *caption;     // the View menu's caption, with its key after a tab
    int key;                 // Allegro key code that switches it, without Ctrl
    bool APP_STATE::*on;     // the switch
    const char *config_key;  // its key in settings.ini, section "UI"
};

extern const APP_VIEW_AID app_view_aids[];
extern const int app_view_aid_count;

// Turns aid `index` on or off, keeps it in the configuration and refreshes
// the menus.
void app_toggle_view_aid(APP_STATE *app, int index);

// The View menu's command and update procedure, for every aid: the item is
// found by its id in app->view_menu_item.
int ui_menu_proc_view_aid(int id, void *data);
int ui_update_menu_view_aid(ALLEGRO_MENU *menu, int id, void *data);
