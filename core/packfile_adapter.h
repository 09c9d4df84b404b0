// Presents a packed file stream as an ordinary Allegro file handle, so code
// that reads Allegro files can read data from inside a packed file.
#pragma once

#include <allegro5/allegro.h>

// Bytes of what was read last that a handle keeps, so that a reader may seek
// back over that many bytes (readers that read ahead give bytes back).
#define PELLO_PACKFILE_HISTORY 32768

// The adapter's file interface; each handle's user data is the adapter's own
// record around the packfile.
extern ALLEGRO_FILE_INTERFACE packfile_interface;

// Opens filename with pack_fopen's modes ("rp" reads a stored or compressed
// packed file) as an Allegro file handle; null on failure. Reading handles
// seek from any origin: forward by reading on, back by at most
// PELLO_PACKFILE_HISTORY bytes; a seek that cannot be made (further back, or
// past the end of the data) reports failure. The size is the data size for
// stored streams and unknown (-1) for compressed ones, whose data size is only
// known once they are read. Closing reports whether the stream closed cleanly
// (for writing: whether everything was written).
ALLEGRO_FILE *pello_fopen_packfile(const char *filename, const char *mode);
