// Undo snapshots as PNG files: written with a deflate encoder of our own
// that codes runs of equal pixels, read back by a decoder of our own that
// takes exactly what that encoder writes.
#include "editor/picture/undo_snapshot.h"

#include "editor/picture/avatar.h"
#include "qvf/animation.h"
#include "qvf/record.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Bytes of pixels (four faces side by side) handled at a time: rows are
// copied out of (or into) the bitmaps in bands of about this size, so the
// work stays in the processor's cache and no buffer grows with the picture.
const size_t BAND_BYTES = 512 * 1024;
// Picture data chunks are written once this many bytes are waiting.
const size_t CHUNK_BYTES = 1024 * 1024;

void put32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t get32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// How many rows of a picture `width` pixels wide the band starting at row
// `y0` holds.
int band_rows(int width, int height, int y0)
{
    const size_t line = static_cast<size_t>(width) * 4;
    size_t rows = BAND_BYTES / line;
    if (rows < 1)
        rows = 1;
    const int left = height - y0;
    return rows < static_cast<size_t>(left) ? static_cast<int>(rows) : left;
}

// ---- pixels between bitmaps and RGBA bytes ----------------------------------

bool little_endian(void)
{
    const uint16_t one = 1;
    uint8_t first;
    memcpy(&first, &one, 1);
    return first == 1;
}

// How a locked region's pixels relate to RGBA bytes.
enum PIXEL_LAYOUT { LAYOUT_OTHER, LAYOUT_RGBA, LAYOUT_BGRA };

PIXEL_LAYOUT layout_of(int format)
{
    if (format == ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE)
        return LAYOUT_RGBA;
    if (!little_endian())
        return LAYOUT_OTHER;
    if (format == ALLEGRO_PIXEL_FORMAT_ABGR_8888)
        return LAYOUT_RGBA;  // R, G, B, A in memory on this machine
    if (format == ALLEGRO_PIXEL_FORMAT_ARGB_8888)
        return LAYOUT_BGRA;  // B, G, R, A in memory
    return LAYOUT_OTHER;
}

// Copies `count` pixels, swapping the first and third byte of each when
// `swap` (RGBA to BGRA and back are the same exchange).
void copy_pixels(uint8_t *to, const uint8_t *from, size_t count, bool swap)
{
    if (!swap) {
        memcpy(to, from, count * 4);
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i * 4));
        const __m128i swapped = _mm_or_si128(_mm_and_si128(v, keep),
                                             _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                                          _mm_slli_epi32(_mm_and_si128(v, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i * 4), swapped);
    }
#endif
    for (; i < count; i++) {
        uint32_t v;
        memcpy(&v, from + i * 4, 4);
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        memcpy(to + i * 4, &v, 4);
    }
}

// Adds `n` bytes repeating the four bytes `q` (byte j is q[j % 4]) to the
// two sums of an Adler-32 checksum without reducing them: *a grows by at most
// 255 n and *b by n *a and 255 n^2 / 2 at most, so the sums stay exact in 64
// bits when they are reduced at least every 2^20 bytes.
inline void adler_repeat(const uint8_t q[4], uint64_t n, uint64_t *a, uint64_t *b)
{
    // k whole repeats of the four bytes, then the first r of them once more.
    // Byte t of repeat i adds n - 4i - t to b's weight sum: over the k
    // repeats that is k (whole (n - 2k + 2) - turned) with the sums below
    // (0 when k is 0, whatever the difference in brackets wraps to).
    const uint64_t k = n / 4, r = n % 4;
    const uint64_t whole = static_cast<uint64_t>(q[0]) + q[1] + q[2] + q[3];
    const uint64_t turned = static_cast<uint64_t>(q[1]) + 2u * q[2] + 3u * q[3];
    // The first r bytes: their sum, and their weights r - t summed.
    const uint64_t p1 = q[0], p2 = p1 + q[1], p3 = p2 + q[2];
    const uint64_t part[4] = {0, p1, p2, p3};
    const uint64_t part_weighted[4] = {0, p1, p1 + p2, p1 + p2 + p3};
    *b += n * *a + k * (whole * (n - 2 * k + 2) - turned) + part_weighted[r];
    *a += k * whole + part[r];
}

// The zlib stream's Adler-32 checksum of the rows, kept as its two sums and
// reduced now and then. A run of a repeated pixel is added in a few steps
// however long it is, so neither the writer nor the reader goes over the
// rows once more for it.
struct ADLER {
    uint64_t a, b;

    void reduce(void)
    {
        a %= 65521;
        b %= 65521;
    }
    void byte(uint8_t v)  // reduce() at least every 2^20 bytes
    {
        a += v;
        b += a;
    }
    // `n` bytes repeating the four bytes `q`: byte j is q[j % 4].
    void repeat(const uint8_t q[4], uint64_t n)
    {
        reduce();
        adler_repeat(q, n, &a, &b);
        reduce();
    }
    // `n` bytes as they are.
    void bytes(const uint8_t *p, size_t n)
    {
        reduce();
        const uLong v = adler32_z(static_cast<uLong>(b << 16 | a), p, n);
        a = v & 0xFFFF;
        b = (v >> 16) & 0xFFFF;
    }
    uint32_t value(void)
    {
        reduce();
        return static_cast<uint32_t>(b << 16 | a);
    }
};

// Locks rows y0 .. y0 + rows - 1, columns 0 .. w - 1 of `bitmap` in its own
// format when that is one of the two copied directly, else as RGBA bytes
// (Allegro converts).
ALLEGRO_LOCKED_REGION *lock_rows(ALLEGRO_BITMAP *bitmap, int w, int y0, int rows, int flags, bool *swap)
{
    ALLEGRO_LOCKED_REGION *region = al_lock_bitmap_region(bitmap, 0, y0, w, rows, ALLEGRO_PIXEL_FORMAT_ANY, flags);
    if (region && layout_of(region->format) == LAYOUT_OTHER) {
        al_unlock_bitmap(bitmap);
        region = al_lock_bitmap_region(bitmap, 0, y0, w, rows, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, flags);
    }
    if (region)
        *swap = layout_of(region->format) == LAYOUT_BGRA;
    return region;
}

// ---- writing: deflate in fixed codes ----------------------------------------

// The fixed codes of RFC 1951, bit-reversed for a stream filled from the
// least significant bit: each literal byte, and each match of 3 to 258 bytes
// at distance 4 (the pixel before) with its length code, extra bits and
// distance code in one.
struct FIXED_CODES {
    uint16_t literal[256];
    uint8_t literal_bits[256];
    uint32_t match[259];
    uint8_t match_bits[259];
};

uint32_t reversed(uint32_t code, int bits)
{
    uint32_t r = 0;
    for (int i = 0; i < bits; i++)
        r |= ((code >> i) & 1u) << (bits - 1 - i);
    return r;
}

// The fixed code of a literal/length symbol, and its length.
uint32_t symbol_code(int symbol, int *bits)
{
    if (symbol < 144) {
        *bits = 8;
        return reversed(0x30 + symbol, 8);
    }
    if (symbol < 256) {
        *bits = 9;
        return reversed(0x190 + symbol - 144, 9);
    }
    if (symbol < 280) {
        *bits = 7;
        return reversed(symbol - 256, 7);
    }
    *bits = 8;
    return reversed(0xC0 + symbol - 280, 8);
}

const FIXED_CODES &fixed_codes(void)
{
    static FIXED_CODES codes;
    static bool made = false;
    if (made)
        return codes;
    for (int b = 0; b < 256; b++) {
        int bits;
        codes.literal[b] = static_cast<uint16_t>(symbol_code(b, &bits));
        codes.literal_bits[b] = static_cast<uint8_t>(bits);
    }
    static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    const uint32_t distance_4 = reversed(3, 5);  // distance code 3: distance 4, no extra bits
    for (int length = 3; length <= 258; length++) {
        int i = 28;
        while (base[i] > length)
            i--;
        if (length == 258)
            i = 28;
        else if (i == 28)
            i = 27;  // 258 has a code of its own; 227 to 257 use code 284
        int bits;
        const uint32_t code = symbol_code(257 + i, &bits);
        const uint32_t value = code | static_cast<uint32_t>(length - base[i]) << bits |
                               distance_4 << (bits + extra[i]);
        codes.match[length] = value;
        codes.match_bits[length] = static_cast<uint8_t>(bits + extra[i] + 5);
    }
    made = true;
    return codes;
}

// A deflate stream being written into `out` from its least significant bit.
struct BIT_WRITER {
    std::vector<uint8_t> *out;
    size_t size;  // bytes of `out` in use
    uint64_t bits;
    int count;

    // Room for `bytes` more whole bytes.
    void reserve(size_t bytes)
    {
        if (out->size() < size + bytes + 16)
            out->resize(size + bytes + 16);
    }
    void put(uint32_t value, int n)  // n <= 32; room reserved
    {
        bits |= static_cast<uint64_t>(value) << count;
        count += n;
        if (count >= 32) {
            uint8_t *p = out->data() + size;
            p[0] = static_cast<uint8_t>(bits);
            p[1] = static_cast<uint8_t>(bits >> 8);
            p[2] = static_cast<uint8_t>(bits >> 16);
            p[3] = static_cast<uint8_t>(bits >> 24);
            size += 4;
            bits >>= 32;
            count -= 32;
        }
    }
    void align(void)  // to the next whole byte
    {
        while (count > 0) {
            (*out)[size++] = static_cast<uint8_t>(bits);
            bits >>= 8;
            count = count > 8 ? count - 8 : 0;
        }
        bits = 0;
    }
};

void put_literal(BIT_WRITER *w, const FIXED_CODES &c, uint8_t byte)
{
    w->put(c.literal[byte], c.literal_bits[byte]);
}

void put_pixel(BIT_WRITER *w, const FIXED_CODES &c, const uint8_t *p)
{
    put_literal(w, c, p[0]);
    put_literal(w, c, p[1]);
    put_literal(w, c, p[2]);
    put_literal(w, c, p[3]);
}

// `bytes` (a multiple of 4) repeating the pixel before, as matches.
void put_repeat(BIT_WRITER *w, const FIXED_CODES &c, size_t bytes)
{
    while (bytes > 0) {
        size_t n = bytes > 258 ? 258 : bytes;
        if (bytes > 258 && bytes - 258 < 3)
            n = bytes - 3;
        w->put(c.match[n], c.match_bits[n]);
        bytes -= n;
    }
}

// One block in fixed codes holding `rows` rows of `width` RGBA pixels, each
// after its filter byte 0: each run of a pixel repeated is one or more
// matches at distance 4.
void put_fixed_block(BIT_WRITER *w, const uint8_t *pixels, int width, int rows, ADLER *adler)
{
    const FIXED_CODES &c = fixed_codes();
    w->reserve(static_cast<size_t>(rows) * (static_cast<size_t>(width) * 5 + 2) + 8);
    w->put(2, 3);  // not the last block; fixed codes
    for (int y = 0; y < rows; y++) {
        const uint8_t *row = pixels + static_cast<size_t>(y) * width * 4;
        put_literal(w, c, 0);
        put_pixel(w, c, row);
        adler->byte(0);
        for (int k = 0; k < 4; k++)
            adler->byte(row[k]);
        uint32_t previous;
        memcpy(&previous, row, 4);
        int x = 1;
        while (x < width) {
            uint32_t v;
            memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
            if (v != previous) {
                const uint8_t *pixel = row + static_cast<size_t>(x) * 4;
                put_pixel(w, c, pixel);
                for (int k = 0; k < 4; k++)
                    adler->byte(pixel[k]);
                previous = v;
                x++;
                continue;
            }
            int end = x + 1;
            for (; end < width; end++) {
                memcpy(&v, row + static_cast<size_t>(end) * 4, 4);
                if (v != previous)
                    break;
            }
            put_repeat(w, c, static_cast<size_t>(end - x) * 4);
            adler->repeat(row + static_cast<size_t>(x - 1) * 4, static_cast<uint64_t>(end - x) * 4);
            x = end;
        }
        adler->reduce();
    }
    w->put(0, 7);  // end of block
}

// The same rows as stored blocks.
void put_stored_blocks(BIT_WRITER *w, const uint8_t *pixels, int width, int rows)
{
    const size_t line = static_cast<size_t>(width) * 4;
    for (int y = 0; y < rows; y++) {
        // The filter byte and the row, cut into blocks of at most 65535 bytes.
        const uint8_t *row = pixels + static_cast<size_t>(y) * line;
        size_t done = 0;  // bytes of the line (filter byte first) written
        while (done < line + 1) {
            size_t n = line + 1 - done;
            if (n > 65535)
                n = 65535;
            w->reserve(n + 8);
            w->put(0, 3);  // not the last block; stored
            w->align();
            uint8_t *p = w->out->data() + w->size;
            p[0] = static_cast<uint8_t>(n);
            p[1] = static_cast<uint8_t>(n >> 8);
            p[2] = static_cast<uint8_t>(~n);
            p[3] = static_cast<uint8_t>(~n >> 8);
            p += 4;
            size_t from = done;
            size_t k = n;
            if (from == 0) {
                *p++ = 0;
                from = 1;
                k--;
            }
            memcpy(p, row + from - 1, k);
            w->size += 4 + n;
            done += n;
        }
    }
}

// Writes one PNG chunk; false on a write error.
bool write_chunk(FILE *f, const char *type, const uint8_t *data, size_t size)
{
    uint8_t head[8];
    put32(head, static_cast<uint32_t>(size));
    memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    if (size)
        crc = crc32(crc, data, static_cast<uInt>(size));
    uint8_t tail[4];
    put32(tail, static_cast<uint32_t>(crc));
    return fwrite(head, 1, 8, f) == 8 && (size == 0 || fwrite(data, 1, size, f) == size) &&
           fwrite(tail, 1, 4, f) == 4;
}

// Buffers kept from one snapshot to the next (they are filled again at
// once, and fresh memory costs far more than reused memory).
std::vector<uint8_t> band_buffer, out_buffer;

// Copies rows y0 .. y0 + rows - 1 of the faces into `band` as RGBA rows of
// four faces of width `w`; transparent where a face is smaller or missing.
// False when a face cannot be locked.
bool copy_band(const PELLO_AVATAR *avatar, int w, int h, int y0, int rows, uint8_t *band)
{
    const size_t line = static_cast<size_t>(PELLO_AVATAR_FACES) * w * 4;
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(avatar, i);
        const int fw = face ? al_get_bitmap_width(face) : 0, fh = face ? al_get_bitmap_height(face) : 0;
        const int cw = fw < w ? fw : w;
        int ch = fh < h ? fh : h;
        ch = ch > y0 ? (ch - y0 < rows ? ch - y0 : rows) : 0;
        uint8_t *left = band + static_cast<size_t>(i) * w * 4;
        if (cw < w || ch < rows) {
            for (int y = 0; y < rows; y++)
                memset(left + static_cast<size_t>(y) * line, 0, static_cast<size_t>(w) * 4);
        }
        if (cw <= 0 || ch <= 0)
            continue;
        bool swap = false;
        ALLEGRO_LOCKED_REGION *region = lock_rows(face, cw, y0, ch, ALLEGRO_LOCK_READONLY, &swap);
        if (!region)
            return false;
        for (int y = 0; y < ch; y++)
            copy_pixels(left + static_cast<size_t>(y) * line,
                        static_cast<const uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch,
                        static_cast<size_t>(cw), swap);
        al_unlock_bitmap(face);
    }
    return true;
}

bool write_png(FILE *f, const PELLO_AVATAR *avatar, int w, int h)
{
    const int width = PELLO_AVATAR_FACES * w;
    uint8_t ihdr[13];
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr + 4, static_cast<uint32_t>(h));
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 6;  // RGBA
    ihdr[10] = 0; // deflate
    ihdr[11] = 0; // adaptive filtering (every row uses filter 0, none)
    ihdr[12] = 0; // not interlaced
    bool ok = fwrite(png_signature, 1, 8, f) == 8 && write_chunk(f, "IHDR", ihdr, sizeof ihdr);

    const size_t line = static_cast<size_t>(width) * 4;
    BIT_WRITER out{&out_buffer, 0, 0, 0};
    out.reserve(2);
    out_buffer[0] = 0x78;  // deflate, 32 KiB window
    out_buffer[1] = 0x01;  // no dictionary, fastest
    out.size = 2;
    ADLER adler{1, 0};
    const uint8_t filter = 0;
    for (int y0 = 0; ok && y0 < h;) {
        const int rows = band_rows(width, h, y0);
        if (band_buffer.size() < line * rows)
            band_buffer.resize(line * rows);
        ok = copy_band(avatar, w, h, y0, rows, band_buffer.data());
        if (!ok)
            break;
        // Runs in fixed codes, unless that comes out larger than the rows
        // themselves (a photograph, noise): then stored.
        const BIT_WRITER before = out;
        const ADLER adler_before = adler;
        put_fixed_block(&out, band_buffer.data(), width, rows, &adler);
        if ((out.size - before.size) > (line + 1) * rows + 8) {
            out = before;
            adler = adler_before;
            for (int y = 0; y < rows; y++) {
                adler.bytes(&filter, 1);
                adler.bytes(band_buffer.data() + static_cast<size_t>(y) * line, line);
            }
            put_stored_blocks(&out, band_buffer.data(), width, rows);
        }
        y0 += rows;
        if (out.size >= CHUNK_BYTES) {
            ok = write_chunk(f, "IDAT", out_buffer.data(), out.size);
            out.size = 0;
        }
    }
    if (ok) {
        out.reserve(8);
        out.put(3, 3);  // the last block: fixed codes, empty
        out.put(0, 7);
        out.align();
        put32(out_buffer.data() + out.size, adler.value());
        out.size += 4;
        ok = write_chunk(f, "IDAT", out_buffer.data(), out.size) && write_chunk(f, "IEND", nullptr, 0);
    }
    // A large picture's buffer is not kept.
    if (out_buffer.size() > 2 * CHUNK_BYTES) {
        out_buffer.clear();
        out_buffer.shrink_to_fit();
    }
    return ok;
}

bool write_tags(const PELLO_AVATAR *avatar, const char *path)
{
    ALLEGRO_PATH *tag_path = al_create_path(path);
    ALLEGRO_CONFIG *config = tag_path ? pello_create_tag_config(avatar) : nullptr;
    bool ok = config != nullptr;
    if (ok) {
        al_set_path_extension(tag_path, ".ini");
        const char *tags = al_path_cstr(tag_path, ALLEGRO_NATIVE_PATH_SEP);
        unlink(tags);  // a new file, as for the picture
        ok = al_save_config_file(tags, config);
    }
    if (config)
        al_destroy_config(config);
    if (tag_path)
        al_destroy_path(tag_path);
    return ok;
}

// ---- reading ------------------------------------------------------------

std::vector<uint8_t> in_buffer;

// The reader's way through the file: the picture data chunks one after the
// other, each checked against its checksum.
struct CHUNK_READER {
    ALLEGRO_FILE *file;
    uint32_t left;  // bytes of the current chunk's data not yet read
    uLong crc;      // of the current chunk so far
    bool in_data;   // inside a picture data chunk

    // Reads a chunk's length and type; false at the end of the file or on a
    // length past 2^31 - 1.
    bool next(uint32_t *length, uint8_t type[4])
    {
        uint8_t head[8];
        if (al_fread(file, head, 8) != 8)
            return false;
        *length = get32(head);
        memcpy(type, head + 4, 4);
        crc = crc32(0, type, 4);
        left = *length;
        return *length <= 0x7FFFFFFFu;
    }
    // Reads the checksum at the end of the current chunk's data.
    bool check(void)
    {
        uint8_t tail[4];
        return al_fread(file, tail, 4) == 4 && get32(tail) == static_cast<uint32_t>(crc);
    }
    // Up to `room` bytes of picture data; 0 at the end of the picture data
    // chunks (the next chunk's head read into `length` and `type`), and
    // false on a damaged or short file.
    bool read(uint8_t *to, size_t room, size_t *got, uint32_t *length, uint8_t type[4])
    {
        *got = 0;
        while (left == 0) {
            if (!check() || !next(length, type))
                return false;
            if (memcmp(type, "IDAT", 4) != 0) {
                in_data = false;
                return true;
            }
        }
        size_t n = left < room ? left : room;
        if (al_fread(file, to, n) != n)
            return false;
        crc = crc32_z(crc, to, n);
        left -= static_cast<uint32_t>(n);
        *got = n;
        return true;
    }
};

// Whether `reuse` is what al_create_bitmap(width, height) would make now.
bool fits(ALLEGRO_BITMAP *reuse, int width, int height)
{
    if (!reuse || al_is_sub_bitmap(reuse) || al_get_bitmap_width(reuse) != width ||
        al_get_bitmap_height(reuse) != height)
        return false;
    ALLEGRO_BITMAP *probe = al_create_bitmap(1, 1);
    const bool same = probe && al_get_bitmap_flags(probe) == al_get_bitmap_flags(reuse) &&
                      al_get_bitmap_format(probe) == al_get_bitmap_format(reuse);
    if (probe)
        al_destroy_bitmap(probe);
    return same;
}

// Puts `rows` unfiltered RGBA rows (each after its filter byte) into rows y0
// on of `bitmap`; false when a filter byte is not 0 or the bitmap cannot be
// locked.
bool put_band(ALLEGRO_BITMAP *bitmap, const uint8_t *lines, int width, int y0, int rows)
{
    const size_t line = 1 + static_cast<size_t>(width) * 4;
    for (int y = 0; y < rows; y++)
        if (lines[static_cast<size_t>(y) * line] != 0)
            return false;
    bool swap = false;
    ALLEGRO_LOCKED_REGION *region = lock_rows(bitmap, width, y0, rows, ALLEGRO_LOCK_WRITEONLY, &swap);
    if (!region)
        return false;
    for (int y = 0; y < rows; y++)
        copy_pixels(static_cast<uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch,
                    lines + static_cast<size_t>(y) * line + 1, static_cast<size_t>(width), swap);
    al_unlock_bitmap(bitmap);
    return true;
}

// The picture data as a stream of bits, from the least significant bit of
// each byte.
struct BIT_READER {
    CHUNK_READER *chunks;
    const uint8_t *p, *end;  // bytes of in_buffer not yet taken
    uint64_t bits;
    int count;
    bool failed;            // a chunk was damaged or cut short
    uint32_t length;        // the chunk after the picture data, once reached
    uint8_t type[4];

    // Refills in_buffer from the picture data chunks; false at their end
    // (or, with `failed`, on damage).
    bool refill(void)
    {
        if (failed || !chunks->in_data)
            return false;
        size_t got = 0;
        if (!chunks->read(in_buffer.data(), in_buffer.size(), &got, &length, type)) {
            failed = true;
            return false;
        }
        p = in_buffer.data();
        end = p + got;
        return got > 0;
    }
    // At least `n` (at most 57) bits at hand; false when the data ends first.
    bool need(int n)
    {
        if (count < n && end - p >= 8) {
            // Whole bytes up to 56 bits or more in one load.
            uint64_t next;
            memcpy(&next, p, 8);
            if (!little_endian()) {
                next = 0;
                for (int k = 7; k >= 0; k--)
                    next = next << 8 | p[k];
            }
            bits |= next << count;
            p += (63 - count) >> 3;
            count |= 56;
            return true;
        }
        while (count < n) {
            if (p == end && !refill())
                return false;
            bits |= static_cast<uint64_t>(*p++) << count;
            count += 8;
        }
        return true;
    }
    uint32_t take(int n)
    {
        const uint32_t v = static_cast<uint32_t>(bits & ((uint64_t(1) << n) - 1));
        bits >>= n;
        count -= n;
        return v;
    }
    // True when no byte of picture data is left.
    bool at_end(void)
    {
        return count == 0 && p == end && !refill() && !failed;
    }
};

// The rows as they come out of the stream, put into the image band by band.
// The four bytes before the band are the last four written before it, for
// the matches at distance 4 that repeat the pixel before.
struct BAND_WRITER {
    ALLEGRO_BITMAP *image;
    int width, height;
    size_t line;       // bytes of a row with its filter byte
    uint8_t *buffer;   // four bytes of history, then the band
    size_t pos, end;   // in buffer
    int y0, rows;      // the band's rows
    uint64_t written;  // bytes so far
    ADLER adler;       // of the bytes so far

    void start_band(void)
    {
        rows = band_rows(width, height, y0);
        pos = 4;
        end = 4 + line * rows;
    }
    // The band is full: into the image with it.
    bool flush(void)
    {
        adler.reduce();
        if (!put_band(image, buffer + 4, width, y0, rows))
            return false;
        memcpy(buffer, buffer + end - 4, 4);
        y0 += rows;
        if (y0 < height) {
            start_band();
        } else {
            pos = end = 4;  // all rows written: no byte more
        }
        return true;
    }
    // `n` bytes have been put at `pos`: counts them, and hands the rows on
    // once the band is full.
    bool advance(size_t n)
    {
        pos += n;
        written += n;
        return pos != end || flush();
    }
    bool full(void) const
    {
        return y0 >= height;
    }
    bool literal(uint8_t byte)
    {
        if (full())
            return false;
        buffer[pos++] = byte;
        adler.byte(byte);
        written++;
        return pos < end || flush();
    }
    // `count` bytes repeating the four before them.
    bool repeat(size_t count)
    {
        if (written < 4)
            return false;
        adler.repeat(buffer + pos - 4, count);
        while (count > 0) {
            if (full())
                return false;
            size_t n = end - pos < count ? end - pos : count;
            uint8_t *to = buffer + pos;
            uint32_t pattern;
            memcpy(&pattern, to - 4, 4);
            size_t i = 0;
            for (; i + 4 <= n; i += 4)
                memcpy(to + i, &pattern, 4);
            for (; i < n; i++)
                to[i] = (to - 4)[i];
            count -= n;
            if (!advance(n))
                return false;
        }
        return true;
    }
    // `count` bytes taken as they are from the stream.
    bool stored(BIT_READER *in, size_t count)
    {
        while (count > 0 && in->count >= 8) {
            if (!literal(static_cast<uint8_t>(in->take(8))))
                return false;
            count--;
        }
        if (count > 0)
            in->bits = 0;  // nothing at hand: what is left there belongs to bytes not taken yet
        while (count > 0) {
            if (full() || (in->p == in->end && !in->refill()))
                return false;
            size_t n = end - pos < count ? end - pos : count;
            const size_t have = static_cast<size_t>(in->end - in->p);
            n = n < have ? n : have;
            memcpy(buffer + pos, in->p, n);
            adler.bytes(in->p, n);
            in->p += n;
            count -= n;
            if (!advance(n))
                return false;
        }
        return true;
    }
};

// Bytes a band buffer has beyond its band, for fill_repeat.
const size_t BAND_SLACK = 16;

// Puts `n` bytes at `to` repeating the four before them; it may write up to
// 15 bytes more after them (bytes that are written again later or unused).
inline void fill_repeat(uint8_t *to, size_t n)
{
    uint32_t pattern;
    memcpy(&pattern, to - 4, 4);
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(pattern));
    for (size_t i = 0; i < n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), v);
#else
    for (size_t i = 0; i < n; i += 4)
        memcpy(to + i, &pattern, 4);
#endif
}

// The literal/length symbol of each 9 bits of fixed codes (as they come
// from the stream), with its code's length above bit 16.
const uint32_t *fixed_decoding(void)
{
    static uint32_t table[512];
    static bool made = false;
    if (made)
        return table;
    for (int symbol = 0; symbol < 288; symbol++) {
        int bits;
        const uint32_t code = symbol_code(symbol, &bits);
        for (uint32_t high = 0; (high << bits) < 512; high++)
            table[code | high << bits] = static_cast<uint32_t>(symbol) | static_cast<uint32_t>(bits) << 16;
    }
    made = true;
    return table;
}

// Decodes the picture data into `image`, band by band: exactly what
// undo_write_snapshot writes (a zlib stream of blocks in fixed codes whose
// matches all repeat the pixel before, and stored blocks), holding exactly
// the picture's rows and ending with its checksum right at the end of the
// picture data, followed by the end chunk as the file's last bytes. False
// for anything else.
bool decode_into(CHUNK_READER *chunks, ALLEGRO_BITMAP *image, int width, int height)
{
    static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    const uint32_t *table = fixed_decoding();
    const uint32_t distance_4 = reversed(3, 5);

    const size_t input_size = 256 * 1024;
    if (in_buffer.size() < input_size)
        in_buffer.resize(input_size);
    BIT_READER in{chunks, nullptr, nullptr, 0, 0, false, 0, {0, 0, 0, 0}};
    BAND_WRITER out{};
    out.image = image;
    out.width = width;
    out.height = height;
    out.line = 1 + static_cast<size_t>(width) * 4;
    out.adler = ADLER{1, 0};
    out.start_band();
    if (band_buffer.size() < out.end + BAND_SLACK)
        band_buffer.resize(out.end + BAND_SLACK);
    out.buffer = band_buffer.data();
    memset(out.buffer, 0, 4);

    if (!in.need(16) || in.take(8) != 0x78 || in.take(8) != 0x01)
        return false;
    bool last = false;
    while (!last) {
        if (!in.need(3))
            return false;
        last = in.take(1) != 0;
        const uint32_t kind = in.take(2);
        if (kind == 0) {
            in.take(in.count % 8);
            if (!in.need(32))
                return false;
            const uint32_t length = in.take(16);
            if ((length ^ 0xFFFFu) != in.take(16) || !out.stored(&in, length))
                return false;
        } else if (kind == 1) {
            for (;;) {
                // Literals and matches, as long as they come and the input
                // and the band have room, with the state in locals (the
                // output bytes could otherwise alias it). Anything else (the
                // end of the block, a match reaching past the band or before
                // the first pixel, a code the writer does not make) is left
                // to the one-symbol path below.
                uint64_t bits = in.bits;
                int count = in.count;
                const uint8_t *p = in.p;
                uint8_t *o = out.buffer + out.pos;
                uint8_t *const band_end = out.buffer + out.end;
                // Matches repeat the four bytes before them: from here on
                // there are four (the first band's start has none before it).
                uint8_t *const history = out.buffer + (out.written >= 4 ? 4 : 8);
                uint64_t a = out.adler.a, b = out.adler.b;
                for (;;) {
                    if (count < 24) {
                        if (in.end - p < 8 || !little_endian())
                            break;
                        uint64_t next;
                        memcpy(&next, p, 8);
                        bits |= next << count;
                        p += (63 - count) >> 3;
                        count |= 56;
                    }
                    const uint32_t entry = table[bits & 511];
                    const uint32_t symbol = entry & 0xFFFF;
                    const int length = static_cast<int>(entry >> 16);
                    if (symbol < 256) {
                        // A literal's code is 8 or 9 bits long: the symbol
                        // after it is looked up at both places at once, so
                        // two literals cost about one lookup's wait.
                        const uint32_t at8 = table[(bits >> 8) & 511], at9 = table[(bits >> 9) & 511];
                        if (o == band_end)
                            break;
                        *o++ = static_cast<uint8_t>(symbol);
                        a += symbol;
                        b += a;
                        const uint32_t second = length == 8 ? at8 : at9;
                        if ((second & 0xFFFF) < 256 && o != band_end) {
                            const int both = length + static_cast<int>(second >> 16);
                            bits >>= both;
                            count -= both;
                            *o++ = static_cast<uint8_t>(second);
                            a += second & 0xFF;
                            b += a;
                        } else {
                            bits >>= length;
                            count -= length;
                        }
                        continue;
                    }
                    if (symbol == 256 || symbol > 285 || o < history)
                        break;
                    const int i = static_cast<int>(symbol - 257);
                    const uint64_t after = bits >> length;
                    const size_t n = static_cast<size_t>(base[i]) + (after & ((1u << extra[i]) - 1));
                    if (((after >> extra[i]) & 31) != distance_4 || n > static_cast<size_t>(band_end - o))
                        break;
                    bits = after >> (extra[i] + 5);
                    count -= length + extra[i] + 5;
                    adler_repeat(o - 4, n, &a, &b);
                    fill_repeat(o, n);
                    o += n;
                }
                out.adler.a = a;
                out.adler.b = b;
                in.bits = bits;
                in.count = count;
                in.p = p;
                out.written += static_cast<uint64_t>(o - (out.buffer + out.pos));
                out.pos = static_cast<size_t>(o - out.buffer);
                if (out.pos == out.end && !out.full() && !out.flush())
                    return false;
                // One symbol of any kind.
                if (!in.need(9))
                    return false;
                const uint32_t entry = table[in.bits & 511];
                in.take(static_cast<int>(entry >> 16));
                const uint32_t symbol = entry & 0xFFFF;
                if (symbol < 256) {
                    if (!out.literal(static_cast<uint8_t>(symbol)))
                        return false;
                    continue;
                }
                if (symbol == 256)
                    break;
                if (symbol > 285)
                    return false;
                const int i = static_cast<int>(symbol - 257);
                if (!in.need(extra[i] + 5))
                    return false;
                const size_t length = static_cast<size_t>(base[i]) + in.take(extra[i]);
                if (in.take(5) != distance_4 || !out.repeat(length))
                    return false;
            }
        } else {
            return false;
        }
    }
    in.take(in.count % 8);
    if (!in.need(32))
        return false;
    uint32_t adler = 0;
    for (int k = 0; k < 4; k++)
        adler = adler << 8 | in.take(8);
    if (!out.full() || adler != out.adler.value() || !in.at_end())
        return false;
    uint8_t extra_byte;
    return memcmp(in.type, "IEND", 4) == 0 && in.length == 0 && chunks->check() &&
           al_fread(chunks->file, &extra_byte, 1) == 0;
}

ALLEGRO_BITMAP *spare_image = nullptr;

}  // namespace

bool undo_write_snapshot(const PELLO_AVATAR *avatar, const char *path)
{
    if (!avatar || !path)
        return false;
    ALLEGRO_BITMAP *first = pello_avatar_first_face_bitmap(avatar);
    if (!first)
        return false;
    const int w = al_get_bitmap_width(first), h = al_get_bitmap_height(first);
    if (w <= 0 || h <= 0)
        return false;
    // A snapshot replaces an older one of the same number by a new file:
    // a file cut to nothing and written again is written out to the disk
    // when it is closed (ext4 does that for files replaced this way), and
    // its old blocks are given back at once (with the disk told), which
    // costs more than writing the snapshot; a new file stays in memory
    // until the system writes it out at leisure, and usually it is gone
    // before that.
    unlink(path);
    FILE *f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = write_png(f, avatar, w, h);
    ok = fclose(f) == 0 && ok;
    return ok && write_tags(avatar, path);
}

ALLEGRO_BITMAP *undo_read_snapshot_image_f(ALLEGRO_FILE *file, ALLEGRO_BITMAP *reuse)
{
    if (!file)
        return nullptr;
    uint8_t head[33];
    if (al_fread(file, head, sizeof head) != sizeof head || memcmp(head, png_signature, 8) != 0 ||
        get32(head + 8) != 13 || memcmp(head + 12, "IHDR", 4) != 0 ||
        get32(head + 29) != static_cast<uint32_t>(crc32(0, head + 12, 17)))
        return nullptr;
    const uint32_t width = get32(head + 16), height = get32(head + 20);
    const uint8_t *form = head + 24;  // depth, colour type, compression, filtering, interlacing
    if (form[0] != 8 || form[1] != 6 || form[2] != 0 || form[3] != 0 || form[4] != 0 || width < PELLO_AVATAR_FACES ||
        width % PELLO_AVATAR_FACES != 0 || width > PELLO_AVATAR_FACES * PELLO_AVATAR_MAX_FACE_SIDE || height < 1 ||
        height > PELLO_AVATAR_MAX_FACE_SIDE ||
        static_cast<uint64_t>(width) * height > static_cast<uint64_t>(QVF_RECORD_MAX_PIXELS))
        return nullptr;
    CHUNK_READER reader{file, 0, 0, true};
    uint32_t length = 0;
    uint8_t type[4];
    if (!reader.next(&length, type) || memcmp(type, "IDAT", 4) != 0)
        return nullptr;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    ALLEGRO_BITMAP *image = fits(reuse, w, h) ? reuse : al_create_bitmap(w, h);
    if (!image)
        return nullptr;
    if (!decode_into(&reader, image, w, h)) {
        if (image != reuse)
            al_destroy_bitmap(image);
        return nullptr;
    }
    return image;
}

PELLO_AVATAR *undo_read_snapshot(const char *path)
{
    ALLEGRO_FILE *file = path ? al_fopen(path, "rb") : nullptr;
    if (!file)
        return nullptr;
    ALLEGRO_BITMAP *reuse = spare_image;
    ALLEGRO_BITMAP *image = undo_read_snapshot_image_f(file, reuse);
    al_fclose(file);
    if (!image)
        return nullptr;
    if (image == spare_image)
        spare_image = nullptr;
    return pello_create_avatar_from_image(image, path);
}

void undo_destroy_keeping_image(PELLO_AVATAR *avatar)
{
    if (!avatar)
        return;
    QVF_ANIMATION_BITMAP_LIST *list = avatar->source ? avatar->source->bitmaps : nullptr;
    if (list && list->count == 1 && list->bitmap[0] && !al_is_sub_bitmap(list->bitmap[0])) {
        undo_release_spare_image();
        // The faces (sub-bitmaps of the image) go first, with the avatar.
        ALLEGRO_BITMAP *image = list->bitmap[0];
        list->bitmap[0] = nullptr;
        list->count = 0;
        pello_destroy_avatar(avatar);
        spare_image = image;
        return;
    }
    pello_destroy_avatar(avatar);
}

void undo_release_spare_image(void)
{
    if (spare_image)
        al_destroy_bitmap(spare_image);
    spare_image = nullptr;
}
