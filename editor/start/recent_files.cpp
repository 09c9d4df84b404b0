/*
 * Keeps the list of recently opened or saved avatar paths in APP_STATE (recent_file,
 * recent_count), newest at index 0. app_recent_load and app_recent_save move the list to and from
 * the "Recent" config section. app_recent_add and app_recent_clear change the list, save it to
 * qvf_config and rebuild the Open Recent submenu. The menu has one item id per slot in
 * recent_menu_item. Files that no longer exist get no item, so recent_item_file maps each shown
 * slot back to a list index, and the menu callbacks find their entry through that map.
 */
#include "editor/start/recent_files.h"

#include "editor/app_state.h"
#include "editor/commands/file_commands.h"
#include "editor/commands/file_dialog.h"
#include "editor/start/app.h"
#include "editor/start/desktop_recent.h"
#include "qvf/menu.h"
#include "qvf/qvf.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

const char *const SECTION = "Recent";

// Menu callbacks receive the APP_STATE as their untyped data pointer.
APP_STATE *state(void *data)
{
    return static_cast<APP_STATE *>(data);
}

// The copy is made with al_malloc, so every entry is released with al_free; the result is null
// when allocation fails.
char *copy_text(const char *text)
{
    const size_t size = strlen(text) + 1;
    char *copy = static_cast<char *>(al_malloc(size));
    if (copy)
        memcpy(copy, text, size);
    return copy;
}

bool listed(const APP_STATE *app, const char *path)
{
    // Exact byte comparison, which is why stored paths are kept absolute: the same file then has
    // one spelling.
    for (int i = 0; i < app->recent_count; i++)
        if (strcmp(app->recent_file[i], path) == 0)
            return true;
    return false;
}

// Whether `path` names a file (not a folder) that is there.
bool file_exists(const char *path)
{
    ALLEGRO_FS_ENTRY *entry = al_create_fs_entry(path);
    if (!entry)
        return false;
    // A folder counts as absent, so a path that now names a directory is neither loaded nor shown.
    const bool exists = al_fs_entry_exists(entry) && !(al_get_fs_entry_mode(entry) & ALLEGRO_FILEMODE_ISDIR);
    al_destroy_fs_entry(entry);
    return exists;
}

// The file's absolute path with "." and ".." and links resolved when it
// exists, so one file gets one entry however it was named; the path as
// given otherwise. Null when it cannot be made absolute.
char *absolute_path(const char *path)
{
    if (!path || !*path)
        return nullptr;
    char resolved[PATH_MAX];
    // realpath fails when the file or a folder on its path is missing; an absolute path is then
    // kept as it was written.
    if (realpath(path, resolved))
        return copy_text(resolved);
    if (path[0] == '/')
        return copy_text(path);
    return app_resolve_start_path(path);
}

void store(APP_STATE *app)
{
    if (qvf_config)
        app_recent_save(app, qvf_config);
}

// The entry of menu item `id`, or -1.
int entry_of_item(const APP_STATE *app, int id)
{
    // Only the slots filled by the last menu update are searched, and an id of 0 or less never
    // matches, because such slots get no item.
    for (int i = 0; i < app->recent_items_shown; i++)
        if (id > 0 && app->recent_menu_item[i] == id)
            return i;
    return -1;
}

}  // namespace

void app_recent_load(APP_STATE *app, const ALLEGRO_CONFIG *config)
{
    app_recent_free(app);
    if (!config)
        return;
    char key[16];
    // Keys file1 to fileAPP_RECENT_MAX are read in order; skipped values take no place, and
    // reading stops once the list is full.
    for (int n = 1; n <= APP_RECENT_MAX && app->recent_count < APP_RECENT_MAX; n++) {
        snprintf(key, sizeof key, "file%d", n);
        const char *value = al_get_config_value(config, SECTION, key);
        // The value[0] != '/' test also rejects an empty value.
        if (!value || value[0] != '/' || listed(app, value) || !file_exists(value))
            continue;
        if (char *copy = copy_text(value))
            app->recent_file[app->recent_count++] = copy;
    }
}

void app_recent_save(const APP_STATE *app, ALLEGRO_CONFIG *config)
{
    if (!config)
        return;
    // Removing the section first drops keys left over from a longer list: after saving two entries
    // where there were five, file3 to file5 would otherwise stay.
    al_remove_config_section(config, SECTION);
    al_add_config_section(config, SECTION);
    char key[16];
    for (int i = 0; i < app->recent_count; i++) {
        snprintf(key, sizeof key, "file%d", i + 1);
        al_set_config_value(config, SECTION, key, app->recent_file[i]);
    }
}

void app_recent_add(APP_STATE *app, const char *path)
{
    char *file = absolute_path(path);
    if (!file)
        return;
    // Its older entry goes; otherwise the oldest makes room.
    int at = app->recent_count < APP_RECENT_MAX ? app->recent_count : APP_RECENT_MAX - 1;
    for (int i = 0; i < app->recent_count; i++)
        if (strcmp(app->recent_file[i], file) == 0)
            at = i;
    // For example, with [a, b, c] and path b, at is 1, so b's old copy is freed; for a new path in
    // a list that is not full, at equals recent_count and the list grows by one.
    if (at < app->recent_count)
        al_free(app->recent_file[at]);
    else
        app->recent_count++;
    // The entries before `at` move down one place, into the freed or new slot; in the example, a
    // goes to index 1 and b's new copy goes to index 0.
    memmove(&app->recent_file[1], &app->recent_file[0], static_cast<size_t>(at) * sizeof app->recent_file[0]);
    app->recent_file[0] = file;
    // The list is saved and shown only once it is consistent again.
    store(app);
    app_update_recent_menu(app);
    app_desktop_recent_add(file);
}

void app_recent_clear(APP_STATE *app)
{
    // Saves the empty list too, so that the config no longer keeps the old files.
    app_recent_free(app);
    store(app);
    app_update_recent_menu(app);
}

void app_recent_free(APP_STATE *app)
{
    for (int i = 0; i < app->recent_count; i++) {
        al_free(app->recent_file[i]);
        app->recent_file[i] = nullptr;
    }
    app->recent_count = 0;
}

void app_recent_caption(int index, const char *path, char *buffer, size_t size)
{
    // "&1  face.png  (/home/ann/avatars)"; the tenth is "1&0". A "&" in a
    // name would mark a mnemonic: it is written "&&".
    std::string text = index < 9 ? "&" + std::to_string(index + 1) : "1&0";
    const char *slash = strrchr(path, '/');
    const std::string name = slash ? slash + 1 : path;
    // For "/face.png" the folder is "/"; for a name without a slash it is empty.
    const std::string folder = slash ? (slash == path ? std::string("/") : std::string(path, slash)) : std::string();
    std::string shown = name + "  (" + folder + ")";
    text += "  ";
    for (char c : shown) {
        if (c == '&')
            text += '&';
        text += c;
    }
    // snprintf cuts a caption that is too long for `size` and still ends it with a NUL.
    snprintf(buffer, size, "%s", text.c_str());
}

void app_update_recent_menu(APP_STATE *app)
{
    ALLEGRO_MENU *menu = app->recent_menu;
    if (!menu)
        return;
    // The entries shown and their separator, all at the top.
    for (int i = 0; i < app->recent_items_shown; i++)
        al_remove_menu_item(menu, app->recent_menu_item[i]);
    // Allegro reads a position of 0 or less as an index (0 is the first item), so once the entries
    // are gone this removes the separator, which then sits at the top.
    if (app->recent_items_shown > 0)
        al_remove_menu_item(menu, 0);
    app->recent_items_shown = 0;
    char caption[PATH_MAX + 64];
    for (int i = 0; i < app->recent_count; i++) {
        const char *file = app->recent_file[i];
        // Ids belong to slots, not list entries: with [a, b (gone), c], a takes slot 0 and c takes
        // slot 1, and recent_item_file becomes {0, 2}.
        const int id = app->recent_menu_item[app->recent_items_shown];
        if (id <= 0 || !file_exists(file))
            continue;
        app_recent_caption(app->recent_items_shown, file, caption, sizeof caption);
        // A negative position -n inserts at index n, so the entries stay in list order above the
        // rest of the submenu.
        al_insert_menu_item(menu, -app->recent_items_shown, caption, static_cast<uint16_t>(id), 0, nullptr,
                            nullptr);
        app->recent_item_file[app->recent_items_shown] = i;
        app->recent_items_shown++;
    }
    if (app->recent_items_shown > 0)
        al_insert_menu_item(menu, -app->recent_items_shown, nullptr, 65535, 0, nullptr, nullptr);
    qvf_refresh_menus();
}

int ui_menu_proc_file_open_recent(int id, void *data)
{
    APP_STATE *app = state(data);
    const int item = entry_of_item(app, id);
    const int entry = item >= 0 ? app->recent_item_file[item] : -1;
    // The bounds check covers a list that has shrunk since the menu was last filled.
    if (entry < 0 || entry >= app->recent_count)
        return 0;
    // Gone since the menu was filled: the avatar being edited stays, and
    // the menu no longer offers the file.
    if (!file_exists(app->recent_file[entry])) {
        const std::string text = std::string("The avatar ") + app->recent_file[entry] + " is no longer there.";
        // The menu is rebuilt before the message, so the vanished file is no longer offered.
        app_update_recent_menu(app);
        app_show_error("Open failed", text.c_str());
        return 0;
    }
    ui_open_recent_file(app, app->recent_file[entry]);
    return 0;
}

int ui_menu_proc_file_clear_recent(int, void *data)
{
    app_recent_clear(state(data));
    return 0;
}

int ui_update_menu_clear_recent(ALLEGRO_MENU *menu, int id, void *data)
{
    // Clear List is greyed out while the list is empty.
    qvf_set_menu_item_flags(menu, id, state(data)->recent_count > 0 ? 0 : ALLEGRO_MENU_ITEM_DISABLED);
    return 0;
}
