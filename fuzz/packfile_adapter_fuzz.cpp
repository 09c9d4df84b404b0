// The packed-file adapter: a packed file held in memory, opened with
// pello_fopen_packfile, positioned at an offset, then read by the PCX or the
// raw palette image loader, directly or through the resource procedures.
// Input: a control byte (mode, password, loader, raw option, route), two bytes
// of offset (little-endian), then the packed file. After a load the handle
// must still tell its position right, and a seek back over bytes just read
// must give the same bytes again.
#include "core/packfile.h"
#include "core/packfile_adapter.h"
#include "core/palette_loaders.h"
#include "core/pcx.h"
#include "core/raw_image.h"
#include "fuzz/support/memory_files.h"
#include "qvf/record.h"

#include <allegro5/allegro.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void check_bitmap(void *b)
{
    if (!b)
        return;
    ALLEGRO_BITMAP *bitmap = static_cast<ALLEGRO_BITMAP *>(b);
    check(al_get_bitmap_width(bitmap) > 0 && al_get_bitmap_height(bitmap) > 0);
    check(static_cast<int64_t>(al_get_bitmap_width(bitmap)) * al_get_bitmap_height(bitmap) <=
          QVF_RECORD_MAX_PIXELS);
    al_destroy_bitmap(bitmap);
}

unsigned char palette[768];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr))
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    for (int i = 0; i < 768; i++)
        palette[i] = static_cast<unsigned char>(i * 5);
    pello_set_resource_palette(palette);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int control = data[0];
    const unsigned offset = static_cast<unsigned>(data[1]) | static_cast<unsigned>(data[2]) << 8;
    const char *mode = (control & 1) ? "r" : "rp";
    static const char *const passwords[] = {nullptr, "pw", "\xE9t\xE9", nullptr};
    const bool pcx = !(control & 8);
    const int option = (control >> 4) & 1;
    const bool through_resource = (control & 32) && offset != 0;
    memory_files_clear();
    memory_files_add("pack.dat", data + 3, size - 3);
    packfile_password(passwords[(control >> 1) & 3]);
    const ALLEGRO_FILE_INTERFACE *previous = al_get_new_file_interface();
    al_set_new_file_interface(&memory_files_interface);

    if (through_resource) {
        // The resource procedures open "rp" and seek from the start.
        check_bitmap(pcx ? pello_pcx_resource_handler_proc(nullptr, "pack.dat", 0, 0, offset)
                         : pello_raw_resource_handler_proc(nullptr, "pack.dat", option, 0, offset));
    } else if (ALLEGRO_FILE *f = pello_fopen_packfile("pack.dat", mode)) {
        const int64_t size_before = al_fsize(f);
        if (al_fseek(f, offset, ALLEGRO_SEEK_SET)) {
            check(al_ftell(f) == offset);
            check_bitmap(pcx ? load_pcx_f(f) : pello_load_raw_image_f(f, option));
            const int64_t at = al_ftell(f);
            check(at >= offset);
            check(size_before < 0 || at <= size_before);

            unsigned char first[300], again[300];
            const size_t got = al_fread(f, first, sizeof first);
            check(al_ftell(f) == at + static_cast<int64_t>(got));
            const size_t back = got ? (control * 7u + offset) % (got + 1) : 0;
            check(al_fseek(f, -static_cast<int64_t>(back), ALLEGRO_SEEK_CUR));
            check(al_fread(f, again, back) == back);
            check(std::memcmp(again, first + got - back, back) == 0);
        }
        check(al_fsize(f) == size_before);
        al_fclose(f);
    }

    al_set_new_file_interface(previous);
    packfile_password(nullptr);
    return 0;
}
