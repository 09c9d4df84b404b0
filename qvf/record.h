// The binary records the framework writes inside its own files: the counted
// PNG record (a 32-bit little-endian byte count followed by a whole PNG file),
// the text float (a length byte followed by the value printed with "%f") and
// the counted string (a 16-bit little-endian length followed by the bytes).
#pragma once

#include <allegro5/allegro.h>

// Largest image a record may hold, in pixels; a record that claims more is
// refused before anything is decoded.
#define QVF_RECORD_MAX_PIXELS (4096 * 4096)
#define QVF_RECORD_MAX_SIDE 65536

bool qvf_save_bitmap_f(ALLEGRO_FILE *file, ALLEGRO_BITMAP *bitmap);
ALLEGRO_BITMAP *qvf_load_bitmap_f(ALLEGRO_FILE *file);

// Reads a bare PNG stream (no count in front) at the file's position, after
// checking that its header states a sane image size.
ALLEGRO_BITMAP *qvf_load_png_stream_f(ALLEGRO_FILE *file);

bool qvf_fwrite_float(ALLEGRO_FILE *file, float value);
float qvf_fread_float(ALLEGRO_FILE *file);
// As qvf_fread_float, but tells whether the whole record was there.
bool qvf_fread_float_checked(ALLEGRO_FILE *file, float *value);

bool qvf_save_string_f(ALLEGRO_FILE *file, const char *text);
char *qvf_load_string_f(ALLEGRO_FILE *file);

// Little-endian integers that report a short read instead of returning -1.
bool qvf_fread_le16(ALLEGRO_FILE *file, int16_t *value);
bool qvf_fread_le32(ALLEGRO_FILE *file, int32_t *value);
