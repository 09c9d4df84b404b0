// Feeds arbitrary bytes to the PCX decoder.
#include "core/pcx.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_memfile.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        if (!al_init())
            abort();
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    // A private copy, so a read past the input is caught by the sanitizer.
    uint8_t *copy = static_cast<uint8_t *>(malloc(size));
    memcpy(copy, data, size);
    ALLEGRO_FILE *file = al_open_memfile(copy, static_cast<int64_t>(size), "r");
    if (file) {
        ALLEGRO_BITMAP *bitmap = load_pcx_f(file);
        if (bitmap)
            al_destroy_bitmap(bitmap);
        al_fclose(file);
    }
    free(copy);
    return 0;
}
