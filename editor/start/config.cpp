// The editor's keys in the framework's configuration: the last avatar file,
// the last image chosen with Load Image, and whether mirror drawing and the
// pixel grid are on.
#include "editor/app_state.h"
#include "editor/start/config.h"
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
    load_switch("mirror_drawing", &app->mirror);
    load_switch("pixel_grid", &app->grid);
}

void ui_save_config(APP_STATE *app)
{
    save_path("last_open_path", app->file_path);
    save_path("last_open_image_path", app->image_path);
    save_switch("mirror_drawing", app->mirror);
    save_switch("pixel_grid", app->grid);
}
