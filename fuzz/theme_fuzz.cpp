// Theme files: arbitrary text read by qvgui_load_theme, with its colours,
// font sizes and references to image and font files, all held in memory (a
// valid nine-patch, the shipped TrueType font, a file that is no image, and
// an image too large to decode). The first byte picks the font size override.
// Every font or bitmap slot a loaded theme holds must be a live shared
// resource, before and after the resources are unloaded and made again as
// after a display loss; fallback chains must end.
#include "fuzz/support/memory_files.h"
#include "qvgui/qvgui.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_memfile.h>
#include <allegro5/allegro_ttf.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// A PNG of the bitmap, made in memory.
std::string png_of(ALLEGRO_BITMAP *bitmap)
{
    std::vector<char> buffer(1 << 20);
    ALLEGRO_FILE *f = al_open_memfile(buffer.data(), static_cast<int64_t>(buffer.size()), "w");
    if (!f || !al_save_bitmap_f(f, ".png", bitmap))
        abort();
    const int64_t n = al_ftell(f);
    al_fclose(f);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string frame_png()
{
    // A 7 x 7 frame: one stretch marker each way, black border, white inside.
    ALLEGRO_BITMAP *b = al_create_bitmap(7, 7);
    al_set_target_bitmap(b);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_put_pixel(3, 0, al_map_rgb(0, 0, 0));
    al_put_pixel(0, 3, al_map_rgb(0, 0, 0));
    for (int y = 1; y <= 5; y++)
        for (int x = 1; x <= 5; x++)
            al_put_pixel(x, y, (x == 1 || x == 5 || y == 1 || y == 5) ? al_map_rgb(0, 0, 0) : al_map_rgb(255, 255, 255));
    std::string png = png_of(b);
    al_destroy_bitmap(b);
    return png;
}

std::string blank_png(int w, int h)
{
    ALLEGRO_BITMAP *b = al_create_bitmap(w, h);
    al_set_target_bitmap(b);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    std::string png = png_of(b);
    al_destroy_bitmap(b);
    return png;
}

std::vector<std::pair<std::string, std::string>> fixtures;

void add_fixtures()
{
    for (const auto &f : fixtures) {
        memory_files_add("themes/" + f.first, f.second);
        memory_files_add(f.first, f.second);
    }
}

bool live(const void *data)
{
    for (int i = 0; i < qvgui_resources; i++)
        if (qvgui_resource[i]->data == data && !qvgui_resource[i]->unloaded)
            return true;
    return false;
}

void check_theme(const QVGUI_THEME *theme)
{
    for (const QVGUI_THEME_STATE &s : theme->state) {
        for (int n = 0; n < QVGUI_THEME_SLOTS; n++) {
            if (s.bitmap[n] && s.bitmap[n] != theme->own_bitmap) {
                check(live(s.bitmap[n]));
                check(get_nine_patch_bitmap_width(s.bitmap[n]) >= 0);
            }
            if (s.font[n]) {
                check(live(s.font[n]));
                int steps = 0;
                for (ALLEGRO_FONT *f = s.font[n]; f; f = al_get_fallback_font(f))
                    check(++steps <= 2 * QVGUI_THEME_SLOTS);
                (void)al_get_text_width(s.font[n], "Ag\xC3\xA9");
            }
        }
    }
}

void reset()
{
    if (QVGUI_THEME *t = qvgui_get_default_theme_if_made())
        qvgui_destroy_theme(t);
    qvgui_unload_resources(nullptr, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon() || !al_init_ttf_addon())
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    fixtures.emplace_back("frame.png", frame_png());
    fixtures.emplace_back("wide.png", blank_png(65537, 3));
    fixtures.emplace_back("junk.png", "this is no image");
    std::string ttf = memory_files_read_disk(memory_files_data_dir() + "/Signpgsc.ttf");
    if (!ttf.empty())
        fixtures.emplace_back("font.ttf", ttf);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int font_size = (data[0] & 1) ? static_cast<int8_t>(data[0]) / 2 : 0;
    memory_files_clear();
    add_fixtures();
    memory_files_add("themes/theme.ini", data + 1, size - 1);

    const ALLEGRO_FILE_INTERFACE *previous = al_get_new_file_interface();
    al_set_new_file_interface(&memory_files_interface);
    QVGUI_THEME *theme = qvgui_load_theme("themes/theme.ini", font_size);
    if (theme) {
        check_theme(theme);
        check(qvgui_fonts <= QVGUI_MAX_REFERENCES && qvgui_bitmaps <= QVGUI_MAX_REFERENCES);
        qvgui_unload_resources(nullptr, false);
        qvgui_reload_resources(nullptr);
        check_theme(theme);
        qvgui_destroy_theme(theme);
    }
    al_set_new_file_interface(previous);
    reset();
    return 0;
}
