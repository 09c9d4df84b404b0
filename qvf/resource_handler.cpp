// The preset resource handlers: bitmaps, TrueType fonts, Allegro bitmap fonts
// and the framework's glyph-sheet fonts, generated or loaded.
#include "qvf/font.h"
#include "qvf/image_size.h"
#include "qvf/record.h"
#include "qvf/resource.h"

#include <allegro5/allegro_ttf.h>

namespace {

// The manager restores lost textures itself, so nothing it loads needs
// Allegro to preserve them.
struct NoPreserveScope {
    // The creation settings on entry; the destructor restores them on every return path of a
    // handler.
    int format, flags;
    NoPreserveScope()
    {
        format = al_get_new_bitmap_format();
        flags = al_get_new_bitmap_flags();
        // The flag is added to the caller's flags rather than replacing them.
        al_set_new_bitmap_flags(flags | ALLEGRO_NO_PRESERVE_TEXTURE);
    }
    ~NoPreserveScope()
    {
        al_set_new_bitmap_format(format);
        al_set_new_bitmap_flags(flags);
    }
};

ALLEGRO_BITMAP *read_bitmap(ALLEGRO_FILE *file, int option)
{
    // A nonzero option reads a bare PNG stream; zero reads the counted PNG record described in
    // record.h.
    return option ? qvf_load_png_stream_f(file) : qvf_load_bitmap_f(file);
}

} // namespace

void *qvf_bitmap_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                       int, unsigned long offset)
{
    NoPreserveScope scope;
    if (file)
        return read_bitmap(file, option);
    if (!filename)
        return nullptr;
    // Offset 0 means the whole file, which Allegro loads by its extension. Any other offset is
    // read as a framework record starting at that byte.
    if (offset == 0)
        return al_load_bitmap(filename);
    ALLEGRO_FILE *f = al_fopen(filename, "rb");
    if (!f)
        return nullptr;
    ALLEGRO_BITMAP *bitmap = nullptr;
    // If the seek fails, nothing is read and null is returned once the file is closed.
    if (al_fseek(f, static_cast<int64_t>(offset), ALLEGRO_SEEK_SET))
        bitmap = read_bitmap(f, option);
    al_fclose(f);
    return bitmap;
}

// Each destroy proc must match what the proc in the same slot returns, because resources are
// handed back as untyped pointers.
void qvf_bitmap_resource_handler_destroy_proc(void *resource)
{
    al_destroy_bitmap(static_cast<ALLEGRO_BITMAP *>(resource));
}

void *qvf_font_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                     int flags, unsigned long offset)
{
    NoPreserveScope scope;
    // A caller's open file is not accepted; only filename and offset are used.
    if (file || !filename)
        return nullptr;
    // option is the font size and flags are the TTF loading flags.
    if (offset == 0)
        return al_load_ttf_font(filename, option, flags);
    ALLEGRO_FILE *f = al_fopen(filename, "rb");
    if (!f)
        return nullptr;
    // Closed here only because the font loader has not taken the file yet.
    if (!al_fseek(f, static_cast<int64_t>(offset), ALLEGRO_SEEK_SET)) {
        al_fclose(f);
        return nullptr;
    }
    // The font owns the file from here on, and closes it when it fails.
    return al_load_ttf_font_f(f, filename, option, flags);
}

void qvf_font_resource_handler_destroy_proc(void *resource)
{
    al_destroy_font(static_cast<ALLEGRO_FONT *>(resource));
}

void *qvf_bitmap_font_resource_handler_proc(ALLEGRO_FILE *, const char *filename, int option,
                                            int flags, unsigned long)
{
    NoPreserveScope scope;
    if (!filename)
        return nullptr;
    // A nonzero option loads the framework's own bitmap font by name; zero uses Allegro's bitmap
    // font loader with flags.
    if (option)
        return qvf_load_bitmap_font(filename);
    // The font image is decoded whole: its stated size is checked first.
    if (!qvf_image_file_fits(filename, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_PIXELS))
        return nullptr;
    return al_load_bitmap_font_flags(filename, flags);
}

void qvf_bitmap_font_resource_handler_destroy_proc(void *resource)
{
    al_destroy_font(static_cast<ALLEGRO_FONT *>(resource));
}

void *qvf_qvf_font_gen_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                             int flags, unsigned long offset)
{
    NoPreserveScope scope;
    // Only a named file read from its start is accepted. A reload passes a null file with the
    // recorded offset 0, so it still succeeds.
    if (file || offset != 0 || !filename)
        return nullptr;
    return qvf_generate_font(filename, option, flags);
}

void qvf_qvf_font_gen_resource_handler_destroy_proc(void *resource)
{
    qvf_destroy_font(static_cast<QVF_FONT *>(resource));
}

// option and flags play no part in loading these fonts.
void *qvf_qvf_font_load_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int,
                                              int, unsigned long offset)
{
    NoPreserveScope scope;
    if (file || offset != 0 || !filename)
        return nullptr;
    return qvf_load_font(filename);
}

void qvf_qvf_font_load_resource_handler_destroy_proc(void *resource)
{
    qvf_destroy_font(static_cast<QVF_FONT *>(resource));
}
