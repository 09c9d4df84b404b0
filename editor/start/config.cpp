// The editor's keys in the framework's configuration: the last avatar file,
// the last image chosen with Load Image, whether each drawing aid of the
// View menu (mirror drawing, pixel grid, onion skin, pixel-perfect pencil)
// is on, the two buttons' colours, and the recent files.
#include "editor/app_state.h"
#include "editor/start/config.h"
#include "editor/raster/color_text.h"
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

// A colour as exactly eight hex digits, red, green, blue and alpha
// ("7b2d43ff"), as the settings keep it.
void load_color(const char *key, ALLEGRO_COLOR *color)
{
    const char *value = qvf_config ? al_get_config_value(qvf_config, SECTION, key) : nullptr;
    unsigned char rgba[4];
    if (!value || strlen(value) != 8 || strspn(value, "0123456789abcdefABCDEF") != 8 ||
        !app_parse_hex_color(value, rgba))
        return; // not a colour: the one already set stays
    *color = app_color_from_bytes(rgba);
}

void save_color(const char *key, ALLEGRO_COLOR color)
{
    if (!qvf_config)
        return;
    unsigned char rgba[4];
    app_color_bytes(color, rgba);
    char value[9];
    app_format_hex_color(rgba, value, sizeof value);
    al_set_config_value(qvf_config, SECTION, key, value);
}

}  // namespace

void ui_load_config(APP_STATE *app)
{
    load_path("last_open_path", &app->file_path);
    load_path("last_open_image_path", &app->image_path);
    for (int i = 0; i < app_view_aid_count; i++)
        load_switch(app_view_aids[i].config_key, &(app->*app_view_aids[i].on));
    app_recent_load(app, qvf_config);
    // At the first start the left button draws opaque black and the right
    // one erases, as the palette's first swatches suggest.
    app->left_color = al_map_rgba(0, 0, 0, 255);
    app->right_color = al_map_rgba(0, 0, 0, 0);
    load_color("left_color", &app->left_color);
    load_color("right_color", &app->right_color);
}

void ui_save_config(APP_STATE *app)
{
    save_path("last_open_path", app->file_path);
    save_path("last_open_image_path", app->image_path);
    for (int i = 0; i < app_view_aid_count; i++)
        save_switch(app_view_aids[i].config_key, app->*app_view_aids[i].on);
    save_color("left_color", app->left_color);
    save_color("right_color", app->right_color);
}
