// Feeds arbitrary bytes to the raw palette image decoder. The first input
// byte chooses the option (index 0 transparent or not).
#include "core/raw_image.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_memfile.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Filled once: entry i holds i * 7 kept to a byte (i = 40 gives 280 - 256 = 24), so every run
    // decodes against the same uneven palette.
    static unsigned char palette[768];
    static bool started = [] {
        if (!al_init())
            abort();
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        for (int i = 0; i < 768; i++)
            palette[i] = static_cast<unsigned char>(i * 7);
        pello_set_resource_palette(palette);
        return true;
    }();
    (void)started;
    if (size < 2)
        return 0;
    // Only the low bit of the first byte matters; the image is the size - 1 bytes after it, which
    // is why inputs under two bytes are skipped.
    int option = data[0] & 1;
    uint8_t *copy = static_cast<uint8_t *>(malloc(size - 1));
    memcpy(copy, data + 1, size - 1);
    ALLEGRO_FILE *file = al_open_memfile(copy, static_cast<int64_t>(size - 1), "r");
    if (file) {
        ALLEGRO_BITMAP *bitmap = pello_load_raw_image_f(file, option);
        if (bitmap)
            al_destroy_bitmap(bitmap);
        al_fclose(file);
    }
    free(copy);
    return 0;
}
