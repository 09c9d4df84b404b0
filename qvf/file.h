// Small file functions: names in a directory, size, checksum and copy.
#pragma once

#include <allegro5/allegro.h>

// Opens the file called `filename` in the directory of `path`.
ALLEGRO_FILE *qvf_open_file(const ALLEGRO_PATH *path, const char *filename, const char *mode);

// Writes the directory of `path` joined with `filename` ('/' separators) into
// `buffer` when it fits (length below `size`); otherwise leaves `buffer` as it
// was. Returns `buffer`, or null if the path cannot be copied.
char *qvf_get_filename(const ALLEGRO_PATH *path, const char *filename, char *buffer, int size);

// Size in bytes; 0 if the file cannot be examined.
int qvf_file_size(const char *filename);

// Sum of all byte values of the file, wrapping at 32 bits; 0 if it cannot be
// opened.
int qvf_checksum_file(const char *filename);

// Copies `source` byte for byte into a new file `destination`.
bool qvf_copy_file(const char *source, const char *destination);
