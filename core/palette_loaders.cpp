/*
 * Makes the PCX and raw image readers usable as resource handlers. Each handler reads from the
 * file it is given or, failing that, opens the filename itself. A non-zero offset opens it through
 * the packed-file adapter and seeks to that offset; otherwise it is opened as a plain file.
 * Bitmaps are created with ALLEGRO_NO_PRESERVE_TEXTURE added to the caller's new-bitmap flags, and
 * the destroy procedures free them.
 */
#include "core/palette_loaders.h"

#include "core/packfile_adapter.h"
#include "core/pcx.h"
#include "core/raw_image.h"
#include "qvf/resource.h"

namespace {

// A shared signature lets both readers use one open, seek and close path; read_pcx ignores the
// option.
typedef ALLEGRO_BITMAP *(*ImageReader)(ALLEGRO_FILE *file, int option);

ALLEGRO_BITMAP *read_pcx(ALLEGRO_FILE *file, int) { return load_pcx_f(file); }

ALLEGRO_BITMAP *read_raw(ALLEGRO_FILE *file, int option)
{
    return pello_load_raw_image_f(file, option);
}

ALLEGRO_BITMAP *load_image(ImageReader reader, ALLEGRO_FILE *file, const char *filename,
                           int option, unsigned long offset)
{
    // A caller's file is read from its current position and left open; only files opened here are
    // closed here.
    if (file)
        return reader(file, option);
    if (!filename)
        return nullptr;
    ALLEGRO_FILE *opened = nullptr;
    if (offset != 0) {
        // A resource at a non-zero offset sits inside a packed file.
        opened = pello_fopen_packfile(filename, "rp");
        // A packed stream seeks forward by reading and dropping bytes, so an offset past the end
        // of the data fails and the handle is closed.
        if (opened && !al_fseek(opened, static_cast<int64_t>(offset), ALLEGRO_SEEK_SET)) {
            al_fclose(opened);
            return nullptr;
        }
    } else {
        opened = al_fopen(filename, "rb");
    }
    if (!opened)
        return nullptr;
    ALLEGRO_BITMAP *bitmap = reader(opened, option);
    al_fclose(opened);
    return bitmap;
}

// Runs a load with ALLEGRO_NO_PRESERVE_TEXTURE added to the new-bitmap flags:
// the resource manager restores lost bitmaps itself.
void *load_resource(ImageReader reader, ALLEGRO_FILE *file, const char *filename, int option,
                    unsigned long offset)
{
    ALLEGRO_STATE state;
    // The saved state is restored even when the load fails, so the flag change never outlives this
    // call.
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(al_get_new_bitmap_flags() | ALLEGRO_NO_PRESERVE_TEXTURE);
    ALLEGRO_BITMAP *bitmap = load_image(reader, file, filename, option, offset);
    al_restore_state(&state);
    return bitmap;
}

}  // namespace

void *pello_pcx_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int, int,
                                      unsigned long offset)
{
    return load_resource(read_pcx, file, filename, 0, offset);
}

void *pello_raw_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option, int,
                                      unsigned long offset)
{
    return load_resource(read_raw, file, filename, option, offset);
}

void pello_pcx_resource_handler_destroy_proc(void *bitmap)
{
    if (bitmap)
        al_destroy_bitmap(static_cast<ALLEGRO_BITMAP *>(bitmap));
}

void pello_raw_resource_handler_destroy_proc(void *bitmap)
{
    if (bitmap)
        al_destroy_bitmap(static_cast<ALLEGRO_BITMAP *>(bitmap));
}

void pello_register_resource_loaders(void)
{
    qvf_register_resource_handler(PELLO_RESOURCE_TYPE_PCX, pello_pcx_resource_handler_proc,
                                  pello_pcx_resource_handler_destroy_proc);
    qvf_register_resource_handler(PELLO_RESOURCE_TYPE_RAW, pello_raw_resource_handler_proc,
                                  pello_raw_resource_handler_destroy_proc);
}
