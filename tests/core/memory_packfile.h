// Packfiles over strings in memory, made with pack_fopen_vtable, and Allegro
// files with chosen faults: the one in-memory stream helper of the packed-file
// and LZSS tests and of the fuzz targets.
#pragma once

#include <allegro5/allegro.h>
#include <string>

#include "core/packfile.h"

struct MemoryStream {
    std::string data;
    size_t read_at = 0;
    long fail_after = -1; // bytes accepted before writes fail (-1: never)
    bool failed = false;
    bool at_end = false;
};

// A packfile that reads from and appends to stream->data.
PACKFILE *memory_packfile(MemoryStream *stream);

// Compresses bytes in one lzss_write call (last set) with a fresh state.
std::string lzss_compress(const std::string &bytes);
// Decodes a whole LZSS stream with a fresh state.
std::string lzss_decompress(const std::string &packed);

// An Allegro file over bytes in memory whose size, reads and errors can be
// made to lie: reported_size is what al_fsize says; reads fail with an error
// once fail_at bytes have been read (-1: never).
struct FaultyFile {
    std::string data;
    size_t at = 0;
    int64_t reported_size = -2; // -2: the real size
    long fail_at = -1;
    bool error = false;
};
ALLEGRO_FILE *faulty_file_open(FaultyFile *file);
