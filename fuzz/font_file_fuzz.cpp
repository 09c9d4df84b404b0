// Saved glyph-sheet fonts and recoloured bitmap fonts, from files held in
// memory. Input: two bytes (little-endian) giving the length of the side
// file, the side file (".ini"), then the sheet image. qvf_load_font reads the
// pair; qvf_load_bitmap_font reads the image alone. Every glyph of a loaded
// sheet must lie on it.
#include "fuzz/support/memory_files.h"
#include "qvf/font.h"
#include "qvf/record.h"
#include "qvf/text.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon())
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t side = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
    if (side > size)
        side = size;
    memory_files_clear();
    memory_files_add("fonts/sheet.ini", data, side);
    memory_files_add("fonts/sheet.png", data + side, size - side);

    const ALLEGRO_FILE_INTERFACE *previous = al_get_new_file_interface();
    al_set_new_file_interface(&memory_files_interface);

    if (QVF_FONT *font = qvf_load_font("fonts/sheet.png")) {
        const int pw = al_get_bitmap_width(font->page);
        const int ph = al_get_bitmap_height(font->page);
        check(pw <= QVF_RECORD_MAX_SIDE && ph <= QVF_RECORD_MAX_SIDE);
        for (const QVF_FONT_GLYPH &g : font->glyph) {
            check(g.bitmap && g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0);
            check(g.x + g.width <= pw && g.y + g.height <= ph);
            check(al_get_bitmap_width(g.bitmap) == g.width && al_get_bitmap_height(g.bitmap) == g.height);
        }
        char text[256];
        for (int c = 1; c < 256; c++)
            text[c - 1] = static_cast<char>(c);
        text[255] = 0;
        (void)qvf_get_text_width(font, text);
        (void)qvf_get_font_line_height(font);
        // Wrapping measures words with the side file's scale and adjustment.
        static QVF_TEXT_LINE_DATA lines;
        qvf_create_text_line_data(&lines, font, 40.0f, 3.0f, "A few words, one of them longwordlongword, to wrap.");
        check(lines.lines >= 0 && lines.lines <= QVF_TEXT_MAX_LINES);
        qvf_destroy_font(font);
    }

    if (ALLEGRO_FONT *font = qvf_load_bitmap_font("fonts/sheet.png")) {
        (void)al_get_text_width(font, " !AZaz~");
        (void)al_get_font_line_height(font);
        al_destroy_font(font);
    }

    al_set_new_file_interface(previous);
    return 0;
}
