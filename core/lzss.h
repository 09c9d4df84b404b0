// LZSS compression with a 4096-byte ring-buffer window, matches of 3 to 18
// bytes and a binary search tree as match finder. Both the encoder and the
// decoder keep their state between calls, so data can be handed over in
// pieces of any size; the output does not depend on how input is divided.
#pragma once

#include <cstdint>

struct PACKFILE;

#define LZSS_N         4096   // window size
#define LZSS_F         18     // longest match
#define LZSS_THRESHOLD 2      // a match is used only if longer than this
#define LZSS_NIL       LZSS_N // empty tree link

// Encoder state.
struct LZSS_PACK_STATE {
    int32_t state;             // 0 idle, 1 filling the first look-ahead, 2 waiting in the main loop
    int32_t loop_index;        // bytes of the current match already moved into the window
    int32_t pending_byte;      // input byte taken just before a suspension in state 2
    int32_t lookahead_length;  // bytes in the look-ahead (0 to 18)
    int32_t r;                 // window position of the start of the look-ahead
    int32_t s;                 // window position of the oldest byte
    int32_t last_match_length; // length of the item just encoded
    int32_t group_length;      // bytes used in the group buffer (1 to 17)
    uint8_t mask;              // flag bit of the next item in the group
    uint8_t group[17];         // a flag byte and up to 8 items
    int32_t match_position;    // best match found by the last tree insertion
    int32_t match_length;
    int32_t left[LZSS_N + 1];        // tree links; entry 4096 is the NIL slot
    int32_t right[LZSS_N + 257];     // entries 4097 to 4352 are the roots
    int32_t parent[LZSS_N + 1];
    uint8_t window[LZSS_N + LZSS_F - 1]; // bytes 0 to 16 mirrored at 4096 to 4112
};

// Decoder state.
struct LZSS_UNPACK_STATE {
    int32_t state;      // 0 at a stream start, 1 stopped after a literal, 2 stopped inside a match
    int32_t i;          // match position
    int32_t j;          // match length code
    int32_t k;          // copy index
    int32_t r;          // next window write position
    int32_t c;          // last byte
    uint32_t flags;     // flag bits shift register
    uint8_t window[LZSS_N];
};

// Allocate a state with a zero-filled window; null when out of memory.
LZSS_PACK_STATE *create_lzss_pack_data(void);
void free_lzss_pack_data(LZSS_PACK_STATE *dat);
LZSS_UNPACK_STATE *create_lzss_unpack_data(void);
void free_lzss_unpack_data(LZSS_UNPACK_STATE *dat);

// Encodes size input bytes and writes finished groups to file with pack_putc.
// With last zero, bytes that cannot be encoded yet stay in the state; with
// last non-zero the stream is finished and the state returns to 0.
// Returns 0, or -1 when the packfile reports an error.
int lzss_write(PACKFILE *file, LZSS_PACK_STATE *dat, int size, const unsigned char *buf, int last);

// Decodes up to size bytes into buf, reading compressed bytes with pack_getc.
// Returns the number produced; fewer than size only when file ends.
int lzss_read(PACKFILE *file, LZSS_UNPACK_STATE *dat, int size, unsigned char *buf);

// True when the decoder stopped inside a match copy.
int _al_lzss_incomplete_state(const LZSS_UNPACK_STATE *dat);

// Tree operations of the match finder.
void lzss_insertnode(int r, LZSS_PACK_STATE *dat);
void lzss_deletenode(int p, LZSS_PACK_STATE *dat);
