// Saved glyph-sheet fonts: the sheet as an image and the glyph places in a
// configuration file of the same name with the extension ".ini".
#include "qvf/font.h"
#include "qvf/image_size.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Builds the side file's path by swapping the extension of `filename` for ".ini", so
// "fonts/big.png" gives "fonts/big.ini"; null when no path could be made, otherwise the caller
// must destroy it.
ALLEGRO_PATH *side_file_path(const char *filename)
{
    ALLEGRO_PATH *path = al_create_path(filename);
    if (path)
        al_set_path_extension(path, ".ini");
    return path;
}

// A whole decimal number from the side file, or 0 when the key is missing.
// A value that is no such number clears `ok`.
int read_int(const ALLEGRO_CONFIG *config, const char *section, const char *key, bool *ok)
{
    const char *text = al_get_config_value(config, section, key);
    if (!text)
        return 0;
    // strtol sets errno only on overflow, so a value left over from an earlier call would
    // otherwise fail a valid number.
    errno = 0;
    char *end;
    // Text after the digits is accepted ("12px" reads as 12); no digits at all leaves end at text,
    // and long may be wider than int, so both are refused below.
    long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        *ok = false;
        return 0;
    }
    return static_cast<int>(v);
}

// atof gives 0 for text that is no number and reports nothing, so `fallback` applies only when the
// key is missing.
float read_float(const ALLEGRO_CONFIG *config, const char *section, const char *key,
                 float fallback)
{
    const char *text = al_get_config_value(config, section, key);
    return text ? static_cast<float>(atof(text)) : fallback;
}

} // namespace

// Writes adjust and scale with "%f" (six decimals) under "Settings", then one section "glyph N"
// for each of the 256 glyphs with its x, y, width and height.
bool qvf_save_font(QVF_FONT *font, const char *filename)
{
    if (!font || !font->page || !filename)
        return false;
    ALLEGRO_PATH *path = side_file_path(filename);
    if (!path)
        return false;
    ALLEGRO_CONFIG *config = al_create_config();
    if (!config) {
        al_destroy_path(path);
        return false;
    }
    char value[64], section[32];
    snprintf(value, sizeof(value), "%f", static_cast<double>(font->adjust));
    al_set_config_value(config, "Settings", "adjust", value);
    snprintf(value, sizeof(value), "%f", static_cast<double>(font->scale));
    al_set_config_value(config, "Settings", "scale", value);
    for (int c = 0; c < 256; c++) {
        const QVF_FONT_GLYPH &g = font->glyph[c];
        snprintf(section, sizeof(section), "glyph %d", c);
        const int fields[4] = {g.x, g.y, g.width, g.height};
        const char *keys[4] = {"x", "y", "width", "height"};
        for (int k = 0; k < 4; k++) {
            snprintf(value, sizeof(value), "%d", fields[k]);
            al_set_config_value(config, section, keys[k], value);
        }
    }
    // The sheet goes to `filename` and the glyph places to the ".ini" beside it; qvf_load_font
    // needs both.
    al_save_bitmap(filename, font->page);
    al_save_config_file(al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP), config);
    al_destroy_config(config);
    al_destroy_path(path);
    return true;
}

// The side file is read first, so without it no sheet is decoded; the sheet goes through the
// size-limited loader, which refuses oversized images.
QVF_FONT *qvf_load_font(const char *filename)
{
    if (!filename)
        return nullptr;
    ALLEGRO_PATH *path = side_file_path(filename);
    if (!path)
        return nullptr;
    ALLEGRO_CONFIG *config = al_load_config_file(al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP));
    al_destroy_path(path);
    if (!config)
        return nullptr;
    // Zeroed memory leaves glyphs not yet reached with null bitmaps and zero sizes when loading
    // stops early.
    QVF_FONT *font = static_cast<QVF_FONT *>(al_calloc(1, sizeof(QVF_FONT)));
    if (!font) {
        al_destroy_config(config);
        return nullptr;
    }
    font->page = qvf_load_bitmap_checked(filename);
    bool ok = font->page != nullptr;
    if (ok) {
        font->adjust = read_float(config, "Settings", "adjust", 0.0f);
        font->scale = read_float(config, "Settings", "scale", 1.0f);
        const int pw = al_get_bitmap_width(font->page);
        const int ph = al_get_bitmap_height(font->page);
        char section[32];
        for (int c = 0; c < 256 && ok; c++) {
            QVF_FONT_GLYPH &g = font->glyph[c];
            snprintf(section, sizeof(section), "glyph %d", c);
            // read_int only clears ok, so a bad value is caught by the test after all four reads;
            // that test is written as x > pw - width rather than x + width > pw so large values
            // cannot overflow: on a 256-wide sheet a glyph 10 wide may start at 246 at most.
            g.x = read_int(config, section, "x", &ok);
            g.y = read_int(config, section, "y", &ok);
            g.width = read_int(config, section, "width", &ok);
            g.height = read_int(config, section, "height", &ok);
            // A glyph must lie on the sheet, or drawing it would read pixels
            // the sheet does not have.
            if (!ok || g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x > pw - g.width ||
                g.y > ph - g.height) {
                ok = false;
                break;
            }
            // The sub-bitmap shares the sheet's pixels, so the sheet must outlive every glyph.
            g.bitmap = al_create_sub_bitmap(font->page, g.x, g.y, g.width, g.height);
            ok = g.bitmap != nullptr;
        }
    }
    al_destroy_config(config);
    // Frees whatever was built so far, the sheet included.
    if (!ok) {
        qvf_destroy_font(font);
        return nullptr;
    }
    return font;
}
