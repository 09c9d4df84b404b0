/*
 * Reads and writes values and bitmaps on Allegro files: little-endian integers, floats stored as
 * counted text, strings with a 16-bit count, and bitmaps as PNG data. Saving encodes the bitmap
 * into a growable in-memory buffer through a custom file interface, then writes its byte count
 * followed by the bytes. Loading reads the count, gathers exactly that many bytes, and walks the
 * PNG's chunks and checksums before Allegro's decoder sees them through a memory file. A second
 * loader takes a PNG with no count and follows its chunks to the end chunk.
 */
#include "qvf/record.h"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_memfile.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// An Allegro file that collects everything written to it in a growing
// buffer, so a PNG can be encoded in memory before its size is known.
struct BufferFile {
    // pos is the write position; a seek may move it back so that later writes overwrite. failed
    // records a failed allocation, which ferror reports.
    std::vector<unsigned char> bytes;
    size_t pos = 0;
    bool failed = false;
};

bool buffer_fclose(ALLEGRO_FILE *) { return true; }

// The handle only collects output, so any read yields nothing.
size_t buffer_fread(ALLEGRO_FILE *, void *, size_t) { return 0; }

// Writes at pos and grows the vector when the write runs past its end. For example, with pos 10,
// size 4 and 12 bytes held, the vector is resized to 14. If resize throws, failed is set and zero
// bytes are reported written.
size_t buffer_fwrite(ALLEGRO_FILE *f, const void *ptr, size_t size)
{
    BufferFile *b = static_cast<BufferFile *>(al_get_file_userdata(f));
    try {
        if (b->pos + size > b->bytes.size())
            b->bytes.resize(b->pos + size);
    } catch (...) {
        b->failed = true;
        return 0;
    }
    memcpy(b->bytes.data() + b->pos, ptr, size);
    b->pos += size;
    return size;
}

bool buffer_fflush(ALLEGRO_FILE *) { return true; }

int64_t buffer_ftell(ALLEGRO_FILE *f)
{
    return static_cast<int64_t>(static_cast<BufferFile *>(al_get_file_userdata(f))->pos);
}

// Only writes grow the buffer; a target before the start or past the end is refused. For example,
// with 100 bytes held and pos 40, a SEEK_CUR of -50 gives -10 and fails.
bool buffer_fseek(ALLEGRO_FILE *f, int64_t offset, int whence)
{
    BufferFile *b = static_cast<BufferFile *>(al_get_file_userdata(f));
    int64_t base = 0;
    if (whence == ALLEGRO_SEEK_CUR)
        base = static_cast<int64_t>(b->pos);
    else if (whence == ALLEGRO_SEEK_END)
        base = static_cast<int64_t>(b->bytes.size());
    int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(b->bytes.size()))
        return false;
    b->pos = static_cast<size_t>(target);
    return true;
}

bool buffer_feof(ALLEGRO_FILE *) { return false; }

int buffer_ferror(ALLEGRO_FILE *f)
{
    return static_cast<BufferFile *>(al_get_file_userdata(f))->failed ? 1 : 0;
}

const char *buffer_ferrmsg(ALLEGRO_FILE *) { return ""; }

void buffer_fclearerr(ALLEGRO_FILE *f)
{
    static_cast<BufferFile *>(al_get_file_userdata(f))->failed = false;
}

int buffer_fungetc(ALLEGRO_FILE *, int) { return EOF; }

off_t buffer_fsize(ALLEGRO_FILE *f)
{
    return static_cast<off_t>(static_cast<BufferFile *>(al_get_file_userdata(f))->bytes.size());
}

// The open entry is null because handles come only from al_create_file_handle around an existing
// BufferFile.
const ALLEGRO_FILE_INTERFACE buffer_file_interface = {
    nullptr,       buffer_fclose, buffer_fread,   buffer_fwrite,   buffer_fflush,
    buffer_ftell,  buffer_fseek,  buffer_feof,    buffer_ferror,   buffer_ferrmsg,
    buffer_fclearerr, buffer_fungetc, buffer_fsize,
};

// Encodes the bitmap as a PNG file held in memory.
bool encode_png(ALLEGRO_BITMAP *bitmap, std::vector<unsigned char> *out)
{
    // The handle only points at this local buffer, so it is closed before the buffer is inspected.
    // The bytes are then swapped out rather than copied. An empty result counts as failure.
    BufferFile buffer;
    ALLEGRO_FILE *f = al_create_file_handle(&buffer_file_interface, &buffer);
    if (!f)
        return false;
    bool ok = al_save_bitmap_f(f, ".png", bitmap);
    al_fclose(f);
    if (!ok || buffer.failed || buffer.bytes.empty())
        return false;
    out->swap(buffer.bytes);
    return true;
}

uint32_t big_endian_32(const unsigned char *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// 8 signature bytes, the first chunk's length and type (4 each), then width and height (4 each).
const size_t png_header_size = 24;
const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// True when the bytes start like a PNG file whose image header states a size
// the framework is willing to decode.
bool png_header_acceptable(const unsigned char *p, size_t size)
{
    // The first chunk must be IHDR with the 13-byte length that header always has.
    if (size < png_header_size || memcmp(p, png_signature, 8) != 0 ||
        big_endian_32(p + 8) != 13 || memcmp(p + 12, "IHDR", 4) != 0)
        return false;
    uint32_t w = big_endian_32(p + 16);
    uint32_t h = big_endian_32(p + 20);
    if (w == 0 || h == 0 || w > QVF_RECORD_MAX_SIDE || h > QVF_RECORD_MAX_SIDE)
        return false;
    // The product is formed in 64 bits, so two large sides cannot wrap around to a small pixel
    // count.
    return static_cast<uint64_t>(w) * h <= QVF_RECORD_MAX_PIXELS;
}

// The CRC-32 that PNG chunks carry, with the reflected polynomial. Its table is built on the first
// call and kept for later calls.
uint32_t crc32_of(const unsigned char *p, size_t n)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; i++)
        c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Walks the chunks of a PNG file held in memory: an acceptable image header,
// every chunk inside the bytes with a correct checksum, image data, and an
// end chunk. Damaged files are refused here, before the decoder sees them.
bool png_structure_ok(const unsigned char *p, size_t size)
{
    if (!png_header_acceptable(p, size))
        return false;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC over type and data,
    // so it takes 12 + length bytes. The length is compared with size - pos - 12 rather than added
    // to pos, so a huge length cannot overflow. Bytes after IEND are ignored, and running out of
    // bytes before IEND fails.
    size_t pos = 8;
    bool data = false;
    while (size - pos >= 12) {
        const uint32_t length = big_endian_32(p + pos);
        if (length > size - pos - 12)
            return false;
        const unsigned char *type = p + pos + 4;
        if (crc32_of(type, length + 4) != big_endian_32(type + 4 + length))
            return false;
        if (memcmp(type, "IDAT", 4) == 0)
            data = true;
        if (memcmp(type, "IEND", 4) == 0)
            return data;
        pos += 12 + length;
    }
    return false;
}

ALLEGRO_BITMAP *decode_png(std::vector<unsigned char> *png)
{
    if (!png_structure_ok(png->data(), png->size()))
        return nullptr;
    // The memory file reads straight from the vector's storage, which the caller keeps alive past
    // al_fclose.
    ALLEGRO_FILE *mf = al_open_memfile(png->data(), static_cast<int64_t>(png->size()), "rb");
    if (!mf)
        return nullptr;
    ALLEGRO_BITMAP *bitmap = al_load_bitmap_f(mf, ".png");
    al_fclose(mf);
    return bitmap;
}

// Reads exactly n bytes, growing the buffer only as data actually arrives, so
// a count far beyond the file's end never allocates more than the file holds.
bool read_counted_bytes(ALLEGRO_FILE *file, size_t n, std::vector<unsigned char> *out)
{
    // When the file reports its size and position, a count beyond the rest fails at once.
    // Otherwise reading proceeds in 64 KiB steps. For example, n = 200000 reads 65536 three times,
    // then 3392. On failure, out may hold a partial read.
    int64_t size = al_fsize(file);
    int64_t pos = al_ftell(file);
    if (size >= 0 && pos >= 0 && static_cast<int64_t>(n) > size - pos)
        return false;
    const size_t chunk = 65536;
    try {
        out->clear();
        while (out->size() < n) {
            size_t want = n - out->size();
            if (want > chunk)
                want = chunk;
            size_t at = out->size();
            out->resize(at + want);
            if (al_fread(file, out->data() + at, want) != want)
                return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

// The value passes through uint16_t, so the bytes ff ff give -1.
bool qvf_fread_le16(ALLEGRO_FILE *file, int16_t *value)
{
    unsigned char b[2];
    if (al_fread(file, b, 2) != 2)
        return false;
    *value = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    return true;
}

bool qvf_fread_le32(ALLEGRO_FILE *file, int32_t *value)
{
    unsigned char b[4];
    if (al_fread(file, b, 4) != 4)
        return false;
    uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    *value = static_cast<int32_t>(u);
    return true;
}

// The record is a signed 32-bit little-endian count followed by the PNG bytes. That is why
// anything over INT32_MAX cannot be stored.
bool qvf_save_bitmap_f(ALLEGRO_FILE *file, ALLEGRO_BITMAP *bitmap)
{
    if (!file || !bitmap)
        return false;
    std::vector<unsigned char> png;
    if (!encode_png(bitmap, &png) || png.size() > static_cast<size_t>(INT32_MAX))
        return false;
    if (al_fwrite32le(file, static_cast<int32_t>(png.size())) != 4)
        return false;
    return al_fwrite(file, png.data(), png.size()) == png.size();
}

ALLEGRO_BITMAP *qvf_load_bitmap_f(ALLEGRO_FILE *file)
{
    int32_t n;
    // A zero or negative count is refused before anything is allocated.
    if (!file || !qvf_fread_le32(file, &n) || n <= 0)
        return nullptr;
    std::vector<unsigned char> png;
    if (!read_counted_bytes(file, static_cast<size_t>(n), &png))
        return nullptr;
    return decode_png(&png);
}

ALLEGRO_BITMAP *qvf_load_png_stream_f(ALLEGRO_FILE *file)
{
    // The PNG's own chunks mark its end: collect them up to the end chunk,
    // leaving the file right after it.
    if (!file)
        return nullptr;
    // The stream has no count prefix. The 24 header bytes already hold width and height, leaving
    // IHDR's other 5 data bytes and its CRC.
    std::vector<unsigned char> png(png_header_size);
    if (al_fread(file, png.data(), png_header_size) != png_header_size ||
        !png_header_acceptable(png.data(), png.size()))
        return nullptr;
    std::vector<unsigned char> chunk;
    // The rest of the image header (five bytes and the checksum), then chunk
    // after chunk.
    if (!read_counted_bytes(file, 5 + 4, &chunk))
        return nullptr;
    png.insert(png.end(), chunk.begin(), chunk.end());
    // Each further chunk is an 8-byte length-and-type head, then length + 4 bytes of data and CRC.
    // The file is left just after IEND's CRC, and decode_png checks every checksum of the
    // assembled bytes.
    for (;;) {
        unsigned char head[8];
        if (al_fread(file, head, 8) != 8)
            return nullptr;
        const uint32_t length = big_endian_32(head);
        if (length > static_cast<uint32_t>(INT32_MAX) ||
            !read_counted_bytes(file, static_cast<size_t>(length) + 4, &chunk))
            return nullptr;
        png.insert(png.end(), head, head + 8);
        png.insert(png.end(), chunk.begin(), chunk.end());
        if (memcmp(head + 4, "IEND", 4) == 0)
            break;
    }
    return decode_png(&png);
}

// One count byte, then the "%f" text. For example, 1.5 is stored as byte 8 followed by "1.500000".
// Text longer than 255 cannot be counted in one byte, so it is refused.
bool qvf_fwrite_float(ALLEGRO_FILE *file, float value)
{
    char text[256];
    int length = snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    if (length < 0 || length > 255)
        return false;
    if (al_fputc(file, length) == EOF)
        return false;
    return al_fwrite(file, text, static_cast<size_t>(length)) == static_cast<size_t>(length);
}

bool qvf_fread_float_checked(ALLEGRO_FILE *file, float *value)
{
    char text[256];
    // Zeroing ensures the text is terminated: at most 255 bytes are read into 256, so text[255]
    // always stays zero.
    memset(text, 0, sizeof(text));
    *value = 0.0f;
    int length = al_fgetc(file);
    if (length == EOF)
        return false;
    size_t got = al_fread(file, text, static_cast<size_t>(length));
    *value = static_cast<float>(atof(text));
    return got == static_cast<size_t>(length);
}

float qvf_fread_float(ALLEGRO_FILE *file)
{
    float value;
    // The success flag is dropped, so a failed read gives 0 or a value parsed from partial text.
    qvf_fread_float_checked(file, &value);
    return value;
}

bool qvf_save_string_f(ALLEGRO_FILE *file, const char *text)
{
    // A null text is saved as empty. Lengths of 32768 or more are refused so the signed 16-bit
    // count stays non-negative. No terminator is written.
    size_t length = text ? strlen(text) : 0;
    if (length >= 32768)
        return false;
    if (al_fwrite16le(file, static_cast<int16_t>(length)) < 2)
        return false;
    if (length == 0)
        return true;
    return al_fwrite(file, text, length) == length;
}

char *qvf_load_string_f(ALLEGRO_FILE *file)
{
    int16_t length;
    if (!qvf_fread_le16(file, &length) || length < 0)
        return nullptr;
    std::vector<unsigned char> bytes;
    if (!read_counted_bytes(file, static_cast<size_t>(length), &bytes))
        return nullptr;
    // The caller owns the result and frees it with al_free. A zero count gives an empty string,
    // not null.
    char *text = static_cast<char *>(al_malloc(static_cast<size_t>(length) + 1));
    if (!text)
        return nullptr;
    if (length > 0)
        memcpy(text, bytes.data(), static_cast<size_t>(length));
    text[length] = 0;
    return text;
}
