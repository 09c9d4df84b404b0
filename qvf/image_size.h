// The size an image file states in its header, read before anything is
// decoded: a small file must not be able to make a decoder allocate a giant
// bitmap, so images past the limits are refused while that is still cheap.
#pragma once

#include <allegro5/allegro.h>
#include <cstdint>

// Reads the width and height stated by the image at the file's current
// position, which is restored afterwards. The format is the one Allegro's
// loaders decode the bytes as: found from the content, else from `extension`
// (may be null). PNG, PCX, BMP, TGA and JPEG headers are understood; false
// for any other format, a header cut short, or a size of zero.
bool qvf_read_image_size_f(ALLEGRO_FILE *file, const char *extension, int64_t *width, int64_t *height);

// True when the image file states a size within max_width × max_height
// pixels and max_pixels pixels in all. The file is opened with the current
// file interface.
bool qvf_image_file_fits(const char *filename, int64_t max_width, int64_t max_height, int64_t max_pixels);

// As al_load_bitmap, for images whose stated size is within the limits of
// the framework's records (QVF_RECORD_MAX_SIDE on each side and
// QVF_RECORD_MAX_PIXELS in all); null for any other. The image is decoded as
// the format its header was read as.
ALLEGRO_BITMAP *qvf_load_bitmap_checked(const char *filename);
