// Packed file streams: buffered byte streams over Allegro files that can
// compress what passes through them with LZSS, scramble it with a password,
// hold nested chunks, and read and write integers and text lines.
//
// On disk a stored packed file is the id "vkr." followed by its bytes; a
// compressed one is "vkr!" followed by one LZSS stream. A chunk inside a
// stream is its stored size and its data size (both big-endian, the data size
// negative when the bytes are an LZSS stream), followed by the bytes.
#pragma once

#include <allegro5/allegro.h>
#include <cstdint>

#include "core/lzss.h"

#define PACKFILE_MAGIC_STORED     0x766B722E // "vkr."
#define PACKFILE_MAGIC_COMPRESSED 0x766B7221 // "vkr!"

#define PACKFILE_WRITING      1
#define PACKFILE_COMPRESSED   2
#define PACKFILE_IN_CHUNK     4
#define PACKFILE_AT_EOF       8
#define PACKFILE_FAILED       16
#define PACKFILE_OLD_SCRAMBLE 32

#define PACKFILE_BUFFER_SIZE  4096
#define PACKFILE_PASSWORD_MAX 255

// LZSS layers a byte may pass through: a compressed file and a compressed
// chunk inside it. Each layer can multiply the data by about 8.5, so layers
// nested deeper would let a small file stand for an exponentially larger
// one; a compressed chunk that would be a third layer is refused when read
// and written stored instead.
#define PACKFILE_MAX_COMPRESSED_LEVELS 2

// The operations of a stream, each called with the stream's user data.
struct PACKFILE_VTABLE {
    int (*pf_fclose)(void *userdata);
    int (*pf_getc)(void *userdata);
    int (*pf_ungetc)(int c, void *userdata);
    long (*pf_fread)(void *bytes, long n, void *userdata);
    int (*pf_putc)(int c, void *userdata);
    long (*pf_fwrite)(const void *bytes, long n, void *userdata);
    int (*pf_fseek)(void *userdata, int offset);
    int (*pf_feof)(void *userdata);
    int (*pf_ferror)(void *userdata);
};

struct PACKFILE {
    const PACKFILE_VTABLE *vtable;
    void *userdata;
    int32_t is_normal;  // 1 for streams made by pack_fopen and friends
    int32_t position;   // bytes passed through the public calls

    // The rest belongs to normal streams.
    ALLEGRO_FILE *file;              // underlying file (streams without a parent)
    int32_t flags;                   // PACKFILE_WRITING and the rest
    unsigned char *buffer_position;  // next byte to read or next free byte to write
    int32_t buffer_count;            // bytes left (reading) or held (writing)
    int32_t remaining;               // reading: data not yet buffered; writing: bytes flushed
    PACKFILE *parent;                // stream read from or written into
    LZSS_PACK_STATE *pack_state;
    LZSS_UNPACK_STATE *unpack_state;
    char *filename;                  // owned; names a chunk's temporary file
    char *password_copy;             // owned, or null
    char *password_position;         // next password character
    unsigned char buffer[PACKFILE_BUFFER_SIZE];
};

extern char the_password[PACKFILE_PASSWORD_MAX + 1];
extern int32_t _packfile_filesize;
extern int32_t _packfile_datasize;

// Opening and closing. A mode is read left to right: "w"/"W" write, "r"/"R"
// read, "p"/"P" compressed, "!" stored with its id written.
PACKFILE *pack_fopen(const char *filename, const char *mode);
// Makes a stream over an open file, which the stream then owns: on failure
// the file is closed as well.
PACKFILE *_pack_fpopen(const char *filename, ALLEGRO_FILE *file, const char *mode);
PACKFILE *pack_fopen_vtable(const PACKFILE_VTABLE *vtable, void *userdata);
int pack_fclose(PACKFILE *f);
// Opens a chunk inside f: for reading, the next chunk of f (null when its
// sizes cannot be read, make no sense, or it is compressed with
// PACKFILE_MAX_COMPRESSED_LEVELS layers already around it); for writing, a new
// chunk compressed when pack is set and the layers allow it, stored otherwise.
PACKFILE *pack_fopen_chunk(PACKFILE *f, int pack);
// Ends a chunk and returns its parent. A written chunk that cannot be copied
// into its parent (its temporary file cannot be written or read back) leaves
// the parent marked failed: pack_ferror tells, and closing the parent gives
// -1. Null only for a stream that is not a chunk.
PACKFILE *pack_fclose_chunk(PACKFILE *f);

// Bytes and blocks.
int pack_getc(PACKFILE *f);
int pack_putc(int c, PACKFILE *f);
int pack_ungetc(int c, PACKFILE *f);
long pack_fread(void *bytes, long n, PACKFILE *f);
long pack_fwrite(const void *bytes, long n, PACKFILE *f);
int pack_fseek(PACKFILE *f, int offset);
int pack_feof(PACKFILE *f);
int pack_ferror(PACKFILE *f);
void *pack_get_userdata(PACKFILE *f);

// Integers: i = little-endian, m = big-endian. Reads give -1 when a byte is
// missing, writes give -1 as soon as a byte is not written.
int pack_igetw(PACKFILE *f);
int32_t pack_igetl(PACKFILE *f);
int pack_mgetw(PACKFILE *f);
int32_t pack_mgetl(PACKFILE *f);
int pack_iputw(int w, PACKFILE *f);
int32_t pack_iputl(int32_t l, PACKFILE *f);
int pack_mputw(int w, PACKFILE *f);
int32_t pack_mputl(int32_t l, PACKFILE *f);

// Text lines ending in CR, LF or CR LF.
char *pack_fgets(char *p, int max, PACKFILE *f);
int pack_fputs(const char *p, PACKFILE *f);

// Sets the password for streams opened afterwards; returns its length.
int packfile_password(const char *password);

// The id as stored under the current password (new_scheme selects the
// current way of masking; files of the older way are still read).
int32_t packfile_encrypt_id(int32_t id, int new_scheme);

// Next character of a stream's password copy, advancing and wrapping.
int packfile_next_password_char(PACKFILE *f);
