// The editor's keys in the framework's configuration: the last avatar file,
// the last image chosen with Load Image, and whether each drawing aid of the
// View menu (mirror drawing, the pixel grid, ...) is on.
#include "editor/app_state.h"
#include "editor/start/config.h"
#include "editor/commands/view_commands.h"
#include "editor/start/recent_files.h"
#include "qvf/qvf.h"

#include <string.h>

namespace {

const char *const SECTION = "UI";

void load_path(const char *key, ALLEGRO_PATH **path)
{
    const char *value = qvf_config ? al_get_config_value(qvf_config, SECTION, key) : nullptr;
    if (!value)
        return;
    if (*path)
        al_destroy_path(*path);
    *path = al_create_path(value);
}

void save_path(const char *key, const ALLEGRO_PATH *path)
{
    if (path && qvf_config)
        al_set_config_value(qvf_config, SECTION, key, al_path_cstr(path, '/'));
}

void load_switch(const char *key, bool *on)
{
    const char *value = qvf_config ? al_get_config_value(qvf_config, SECTION, key) : nullptr;
    if (value)
        *on = strcmp(value, "true") == 0;
}

void save_switch(const char *key, bool on)
{
    if (qvf_config)
        al_set_config_value(qvf_config, SECTION, key, on ? "true" : "false");
}

}  // namespace

void ui_load_config(APP_STATE *app)
{
    load_path("last_open_path", &app->file_path);
    load_path("last_open_image_path", &app->image_path);
    for (int i = 0; i < app_view_aid_count; i++)
        load_switch(app_view_aids[i].config_key, &(app->*app_view_aids[i].on));
    app_recent_load(app, qvf_config);
}

void ui_save_config(APP_STATE *app)
{
    save_path("last_open_path", app->file_path);
    save_path("last_open_image_path", app->image_path);
    for (int i = 0; i < app_view_aid_count; i++)
        save_switch(app_view_aids[i].config_key, app->*app_view_aids[i].on);
}
