// The size an image file states in its header, read before anything is
// decoded: a small file must not be able to make a decoder allocate a giant
// bitmap, so images past the limits are refused while that is still cheap.
#pragma once

#include <allegro5/allegro.h>
#include <cstdint>

// What reading an image file's header found: whether the image may be
// decoded, or why not.
enum QVF_IMAGE_CHECK {
    QVF_IMAGE_FITS = 0,      // a size within the limits
    QVF_IMAGE_NOT_OPENED,    // the file cannot be opened
    QVF_IMAGE_EMPTY,         // the file holds no bytes
    QVF_IMAGE_UNKNOWN,       // no header of a format understood, a header cut short, or a size of zero
    QVF_IMAGE_DAMAGED,       // a part of the file claims more bytes than the file holds
    QVF_IMAGE_TOO_LARGE,     // a size past the limits
    QVF_IMAGE_NOT_DECODED,   // the header was fine, the decoder refused the rest
};

// Reads the width and height stated by the image at the file's current
// position, which is restored afterwards. The format is the one Allegro's
// loaders decode the bytes as: found from the content, else from `extension`
// (may be null). PNG, PCX, BMP, TGA and JPEG headers are understood; false
// for any other format, a header cut short, or a size of zero. A PNG's
// chunks are walked as well: one claiming more bytes than the file holds
// (a decoder would allocate what it claims) makes the file refused.
bool qvf_read_image_size_f(ALLEGRO_FILE *file, const char *extension, int64_t *width, int64_t *height);

// Reads the header of the image file (opened with the current file
// interface) and checks its size against max_width × max_height pixels and
// max_pixels pixels in all. The result is a QVF_IMAGE_CHECK value; the size
// read, when one was, goes to `width` and `height` (either may be null).
int qvf_check_image_file(const char *filename, int64_t max_width, int64_t max_height, int64_t max_pixels,
                         int64_t *width, int64_t *height);

// True when qvf_check_image_file finds the image fits.
bool qvf_image_file_fits(const char *filename, int64_t max_width, int64_t max_height, int64_t max_pixels);

// As al_load_bitmap, for images whose header passes qvf_check_image_file
// with the given limits; the file is read once, and decoded as the format
// its header was read as. `check` (may be null) receives QVF_IMAGE_FITS for
// a loaded image, otherwise why it was refused.
ALLEGRO_BITMAP *qvf_load_bitmap_within(const char *filename, int64_t max_width, int64_t max_height,
                                       int64_t max_pixels, int *check);

// As al_load_bitmap, for images whose stated size is within the limits of
// the framework's records (QVF_RECORD_MAX_SIDE on each side and
// QVF_RECORD_MAX_PIXELS in all); null for any other. The image is decoded as
// the format its header was read as.
ALLEGRO_BITMAP *qvf_load_bitmap_checked(const char *filename);
