// Theme files and the built-in default theme.
#include "qvgui/theme.h"

#include "qvgui/gui_resource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

QVGUI_THEME default_theme;

// Font sizes beyond this come from a broken file; such a font would make
// glyph bitmaps of absurd size.
const int max_font_size = 1000;

bool default_theme_present() { return default_theme.state[0].bitmap[0] != nullptr; }

ALLEGRO_COLOR parse_color(const char *value)
{
    int channel[4] = {0, 0, 0, 255};
    size_t length = std::strlen(value);
    for (size_t i = 0; i < 4 && 2 * i + 2 <= length; i++) {
        char pair[3] = {value[2 * i], value[2 * i + 1], 0};
        channel[i] = static_cast<int>(std::strtol(pair, nullptr, 16) & 0xFF);
    }
    return al_map_rgba(static_cast<unsigned char>(channel[0]), static_cast<unsigned char>(channel[1]),
                       static_cast<unsigned char>(channel[2]), static_cast<unsigned char>(channel[3]));
}

// True when making b the fallback of a would close a loop of fallbacks.
bool fallback_loops(ALLEGRO_FONT *a, ALLEGRO_FONT *b)
{
    for (ALLEGRO_FONT *f = b; f; f = al_get_fallback_font(f))
        if (f == a)
            return true;
    return false;
}

std::string folder_of(const ALLEGRO_PATH *path)
{
    if (!path)
        return std::string();
    ALLEGRO_PATH *folder = al_clone_path(path);
    if (!folder)
        return std::string();
    al_set_path_filename(folder, nullptr);
    std::string text = al_path_cstr(folder, '/');
    al_destroy_path(folder);
    return text;
}

bool build_default_theme()
{
    ALLEGRO_BITMAP *image = al_create_bitmap(7, 7);
    if (!image)
        return false;
    ALLEGRO_STATE saved;
    al_store_state(&saved, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_TRANSFORM);
    al_set_target_bitmap(image);
    ALLEGRO_COLOR clear = al_map_rgba(0, 0, 0, 0);
    ALLEGRO_COLOR black = al_map_rgba(0, 0, 0, 255);
    ALLEGRO_COLOR white = al_map_rgba(255, 255, 255, 255);
    bool locked = al_lock_bitmap(image, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_WRITEONLY) != nullptr;
    for (int y = 0; y < 7; y++) {
        for (int x = 0; x < 7; x++) {
            ALLEGRO_COLOR c = clear;
            if ((y == 0 && x == 3) || (x == 0 && y == 3))
                c = black;
            else if (x >= 1 && x <= 5 && y >= 1 && y <= 5)
                c = (x == 1 || x == 5 || y == 1 || y == 5) ? black : white;
            al_put_pixel(x, y, c);
        }
    }
    if (locked)
        al_unlock_bitmap(image);
    al_restore_state(&saved);

    NINE_PATCH_BITMAP *frame = create_nine_patch_bitmap(image, true);
    if (!frame) {
        al_destroy_bitmap(image);
        return false;
    }
    std::memset(&default_theme, 0, sizeof default_theme);
    default_theme.own_bitmap = frame;
    for (auto &state : default_theme.state) {
        state.bitmap[0] = frame;
        state.color[0] = al_map_rgb_f(0, 0, 0);
        state.color[1] = al_map_rgb_f(1, 1, 1);
        state.color[2] = al_map_rgb_f(0.5f, 0.5f, 0.5f);
        state.color[3] = al_map_rgb_f(0.5f, 0, 0);
        qvgui_load_font(&state.font[0], nullptr, 0);
    }
    return true;
}

template <typename T> bool is_registered(T **table[], int count, T **slot)
{
    for (int i = 0; i < count; i++)
        if (table[i] == slot)
            return true;
    return false;
}

// True when the object is the live data of a GUI resource, which is made
// again (at another address) after the display is lost.
bool is_resource_data(const void *data)
{
    for (int i = 0; i < qvgui_resources; i++)
        if (qvgui_resource[i]->data == data && !qvgui_resource[i]->unloaded)
            return true;
    return false;
}

// Slots still holding what was copied from the default theme share its
// resources without having been loaded into: register them as well, so they
// follow when the resources are made again after the display is lost. False
// when a slot holding a resource cannot be registered (the reference table is
// full): that slot would keep pointing at a destroyed object after a reload.
bool register_copied_slots(QVGUI_THEME *theme)
{
    bool all = true;
    for (auto &state : theme->state) {
        for (int n = 0; n < QVGUI_THEME_SLOTS; n++) {
            ALLEGRO_FONT **font = &state.font[n];
            if (*font && !is_registered(qvgui_font, qvgui_fonts, font) && is_resource_data(*font) &&
                !qvgui_add_font_reference(font))
                all = false;
            NINE_PATCH_BITMAP **bitmap = &state.bitmap[n];
            if (*bitmap && !is_registered(qvgui_bitmap, qvgui_bitmaps, bitmap) && is_resource_data(*bitmap) &&
                !qvgui_add_bitmap_reference(bitmap))
                all = false;
        }
    }
    return all;
}

// Registers the copied slots of a freshly loaded theme; when that is not
// possible the theme is taken apart again and null comes back.
QVGUI_THEME *finish_theme(QVGUI_THEME *theme)
{
    if (register_copied_slots(theme))
        return theme;
    qvgui_destroy_theme(theme);
    return nullptr;
}

} // namespace

QVGUI_THEME *qvgui_get_default_theme(void)
{
    if (!default_theme_present() && !build_default_theme())
        return nullptr;
    return &default_theme;
}

QVGUI_THEME *qvgui_get_default_theme_if_made(void)
{
    return default_theme_present() ? &default_theme : nullptr;
}

void qvgui_get_theme_state(const ALLEGRO_CONFIG *config, const char *section, QVGUI_THEME_STATE *state,
                           const ALLEGRO_PATH *path)
{
    if (!config || !section || !state)
        return;
    std::string folder = folder_of(path);
    char key[32];

    for (int n = 0; n < QVGUI_THEME_SLOTS; n++) {
        std::snprintf(key, sizeof key, "bitmap %d", n);
        const char *value = al_get_config_value(config, section, key);
        if (!value)
            continue;
        std::string joined = folder + value;
        if (!qvgui_load_bitmap(&state->bitmap[n], joined.c_str()))
            qvgui_load_bitmap(&state->bitmap[n], value);
    }

    for (int n = 0; n < QVGUI_THEME_SLOTS; n++) {
        std::snprintf(key, sizeof key, "color %d", n);
        const char *value = al_get_config_value(config, section, key);
        if (value)
            state->color[n] = parse_color(value);
    }

    for (int n = 0; n < QVGUI_THEME_SLOTS; n++) {
        std::snprintf(key, sizeof key, "font %d", n);
        const char *value = al_get_config_value(config, section, key);
        if (!value)
            continue;
        const char *size_text = al_get_config_value(config, "", "font size override");
        if (!size_text)
            size_text = al_get_config_value(config, section, "font size");
        if (!size_text)
            continue;
        int size = std::atoi(size_text);
        if (size > max_font_size || size < -max_font_size)
            continue;
        std::string joined = folder + value;
        if (!qvgui_load_font(&state->font[n], *value ? joined.c_str() : nullptr, size))
            qvgui_load_font(&state->font[n], *value ? value : nullptr, size);
        if (n > 0 && state->font[n - 1] && state->font[n] &&
            !fallback_loops(state->font[n - 1], state->font[n]))
            al_set_fallback_font(state->font[n - 1], state->font[n]);
    }
}

QVGUI_THEME *qvgui_load_theme(const char *filename, int font_size)
{
    if (!filename)
        return nullptr;
    ALLEGRO_CONFIG *config = al_load_config_file(filename);
    if (!config)
        return nullptr;
    if (font_size != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", font_size);
        al_set_config_value(config, "", "font size override", text);
    }
    QVGUI_THEME *theme = static_cast<QVGUI_THEME *>(std::calloc(1, sizeof(QVGUI_THEME)));
    if (!theme) {
        al_destroy_config(config);
        return nullptr;
    }
    if (QVGUI_THEME *base = qvgui_get_default_theme())
        *theme = *base;
    ALLEGRO_PATH *path = al_create_path(filename);
    if (!path) {
        al_destroy_config(config);
        return finish_theme(theme);
    }
    for (auto &state : theme->state)
        qvgui_get_theme_state(config, "Default", &state, path);
    for (int n = 0; n < QVGUI_THEME_STATES; n++) {
        char section[16];
        std::snprintf(section, sizeof section, "State %d", n);
        qvgui_get_theme_state(config, section, &theme->state[n], path);
    }
    al_destroy_path(path);
    al_destroy_config(config);
    return finish_theme(theme);
}

void qvgui_destroy_theme(QVGUI_THEME *theme)
{
    if (!theme)
        return;
    for (auto &state : theme->state) {
        for (int n = 0; n < QVGUI_THEME_SLOTS; n++) {
            qvgui_remove_font_reference(&state.font[n]);
            qvgui_remove_bitmap_reference(&state.bitmap[n]);
        }
    }
    if (theme == &default_theme) {
        // The default theme is made again on its next request.
        destroy_nine_patch_bitmap(default_theme.own_bitmap);
        std::memset(&default_theme, 0, sizeof default_theme);
        return;
    }
    std::free(theme);
}
