// The first face of a PNG avatar, read row by row with libpng.
#include "editor/picture/first_face.h"

#include "editor/picture/avatar.h"
#include "qvf/image_size.h"
#include "qvf/record.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <vector>

namespace {

bool is_pcx_name(const char *filename)
{
    const char *dot = strrchr(filename, '.');
    const char *slash = strrchr(filename, '/');
    return dot && (!slash || dot > slash) && strcasecmp(dot, ".pcx") == 0;
}

void on_error(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

// What the reading needs after a jump back from libpng: plain pointers only.
struct READING {
    FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ALLEGRO_BITMAP *face = nullptr;
    bool locked = false;
};

// Reads the face; false on any error (the reading's resources are freed by
// the caller).
bool read_face(READING *r)
{
    std::vector<png_byte> row;  // one whole row as libpng gives it
    if (setjmp(png_jmpbuf(r->png)))
        return false;
    png_init_io(r->png, r->file);
    png_read_info(r->png, r->info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(r->png, r->info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
    if (width < PELLO_AVATAR_FACES)
        return false;
    // RGBA with eight bits a channel, pixels as stored: no gamma.
    png_set_expand(r->png);
    if (depth == 16)
        png_set_strip_16(r->png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r->png);
    png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != static_cast<size_t>(width) * 4)
        return false;

    const int face_width = static_cast<int>(width / PELLO_AVATAR_FACES);
    r->face = al_create_bitmap(face_width, static_cast<int>(height));
    if (!r->face)
        return false;
    ALLEGRO_LOCKED_REGION *region =
        al_lock_bitmap(r->face, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READWRITE);
    if (!region)
        return false;
    r->locked = true;
    row.resize(static_cast<size_t>(width) * 4);
    const size_t face_bytes = static_cast<size_t>(face_width) * 4;
    for (int pass = 0; pass < passes; pass++) {
        for (png_uint_32 y = 0; y < height; y++) {
            uint8_t *face_row = static_cast<uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
            // An interlaced pass fills in some pixels of the row and keeps
            // the rest: the face's columns are given back what earlier
            // passes put there.
            if (pass > 0)
                memcpy(row.data(), face_row, face_bytes);
            png_read_row(r->png, row.data(), nullptr);
            memcpy(face_row, row.data(), face_bytes);
        }
    }
    png_read_end(r->png, nullptr);
    return true;
}

}  // namespace

ALLEGRO_BITMAP *pello_load_first_face_png(const char *filename, bool *handled)
{
    *handled = false;
    if (!filename || is_pcx_name(filename) || !(al_get_new_bitmap_flags() & ALLEGRO_NO_PREMULTIPLIED_ALPHA))
        return nullptr;
    FILE *file = fopen(filename, "rb");
    if (!file)
        return nullptr;
    png_byte signature[8];
    if (fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        fclose(file);
        return nullptr;
    }
    *handled = true;
    // The size the header states is checked before anything is decoded, as
    // for any avatar.
    if (!qvf_image_file_fits(filename, PELLO_AVATAR_FACES * PELLO_AVATAR_MAX_FACE_SIDE, PELLO_AVATAR_MAX_FACE_SIDE,
                             QVF_RECORD_MAX_PIXELS)) {
        fclose(file);
        return nullptr;
    }
    rewind(file);
    READING r;
    r.file = file;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    const bool read = r.info && read_face(&r);
    if (r.locked)
        al_unlock_bitmap(r.face);
    if (r.png)
        png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
    fclose(file);
    if (!read && r.face) {
        al_destroy_bitmap(r.face);
        r.face = nullptr;
    }
    return r.face;
}
