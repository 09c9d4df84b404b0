// Presents a packed file stream as an ordinary Allegro file handle, so code
// that reads Allegro files can read data from inside a packed file.
#pragma once

#include <allegro5/allegro.h>

// The adapter's file interface; the packfile is each handle's user data.
extern ALLEGRO_FILE_INTERFACE packfile_interface;

// Opens filename with pack_fopen's modes ("rp" reads a stored or compressed
// packed file) as an Allegro file handle; null on failure. Seeking on the
// handle skips forward from the current position whatever origin is given.
ALLEGRO_FILE *pello_fopen_packfile(const char *filename, const char *mode);
