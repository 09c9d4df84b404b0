// The avatars opened or saved last: File > Open Recent lists them (newest
// first, each file once, only those that still exist), settings.ini keeps
// them (section "Recent", keys "file1", the newest, to "file10"), and each
// is also handed to the desktop's list of recently used files.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>

struct APP_STATE;

// Reads the list from `config` (may be null: an empty list), keeping at most
// APP_RECENT_MAX entries of files that exist, each once. Values are
// untrusted: empty, relative or repeated ones are left out.
void app_recent_load(APP_STATE *app, const ALLEGRO_CONFIG *config);

// Writes the list to `config`: file1 to fileN, and no other key of the
// section.
void app_recent_save(const APP_STATE *app, ALLEGRO_CONFIG *config);

// Puts `path` (made absolute) first in the list, dropping its older entry
// and the oldest past APP_RECENT_MAX; stores the list in the framework's
// configuration, shows it in the menu and adds the file to the desktop's
// recently used files.
void app_recent_add(APP_STATE *app, const char *path);

// Empties the list (File > Open Recent > Clear List).
void app_recent_clear(APP_STATE *app);

// Frees the list.
void app_recent_free(APP_STATE *app);

// Fills the Open Recent submenu from the list: the files that exist, each
// with its name and folder, then a separator before Clear List.
void app_update_recent_menu(APP_STATE *app);

// The caption of entry `index` (0 the newest) for `path`, into `buffer`.
void app_recent_caption(int index, const char *path, char *buffer, size_t size);

// Open Recent's entries (found by their ids in app->recent_menu_item) and
// Clear List, with Clear List's update procedure.
int ui_menu_proc_file_open_recent(int id, void *data);
int ui_menu_proc_file_clear_recent(int id, void *data);
int ui_update_menu_clear_recent(ALLEGRO_MENU *menu, int id, void *data);
