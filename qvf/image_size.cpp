#include "qvf/image_size.h"

#include "qvf/record.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

uint32_t be16(const unsigned char *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t le16(const unsigned char *p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }
uint32_t be32(const unsigned char *p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le32(const unsigned char *p) { return le16(p + 2) << 16 | le16(p); }

bool read_exactly(ALLEGRO_FILE *file, unsigned char *bytes, size_t n)
{
    return al_fread(file, bytes, n) == n;
}

// Moves `count` bytes on from the current position; false when the file
// ends first. Files whose size is unknown are read through, so the cost is
// bounded by what the file holds, not by what was claimed.
bool skip_bytes(ALLEGRO_FILE *file, int64_t size, uint64_t count)
{
    const int64_t at = al_ftell(file);
    if (size >= 0 && at >= 0 && at <= size) {
        if (count > static_cast<uint64_t>(size - at))
            return false;
        return al_fseek(file, static_cast<int64_t>(count), ALLEGRO_SEEK_CUR);
    }
    unsigned char buffer[4096];
    while (count > 0) {
        const size_t n = count < sizeof buffer ? static_cast<size_t>(count) : sizeof buffer;
        if (al_fread(file, buffer, n) != n)
            return false;
        count -= n;
    }
    return true;
}

// Walks the chunks after the header up to IEND: a decoder allocates what a
// chunk claims before it reads it, so a chunk claiming more bytes than are
// left in the file (or more than PNG allows) makes the file damaged. A file
// ending cleanly between two chunks is left for the decoder to judge.
int png_chunks(ALLEGRO_FILE *file)
{
    const int64_t size = al_fsize(file);
    // The signature and the IHDR chunk: 8 + 8 + 13 + 4 bytes, 24 of them read.
    if (!skip_bytes(file, size, 33 - 24))
        return QVF_IMAGE_DAMAGED;
    for (;;) {
        unsigned char head[8];
        const size_t got = al_fread(file, head, sizeof head);
        if (got == 0 && al_feof(file))
            return QVF_IMAGE_FITS;
        if (got != sizeof head)
            return QVF_IMAGE_DAMAGED;
        const uint32_t length = be32(head);
        if (length > 0x7FFFFFFFu || !skip_bytes(file, size, static_cast<uint64_t>(length) + 4))
            return QVF_IMAGE_DAMAGED;
        if (memcmp(head + 4, "IEND", 4) == 0)
            return QVF_IMAGE_FITS;
    }
}

int png_size(ALLEGRO_FILE *file, int64_t *w, int64_t *h)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char b[24];
    if (!read_exactly(file, b, sizeof b) || memcmp(b, signature, 8) != 0 || be32(b + 8) != 13 ||
        memcmp(b + 12, "IHDR", 4) != 0)
        return QVF_IMAGE_UNKNOWN;
    *w = be32(b + 16);
    *h = be32(b + 20);
    return png_chunks(file);
}

// PCX readers differ in whether the corner coordinates are signed; the
// larger of the two readings counts.
bool pcx_size(ALLEGRO_FILE *file, int64_t *w, int64_t *h)
{
    unsigned char b[12];
    if (!read_exactly(file, b, sizeof b) || b[0] != 10)
        return false;
    auto extent = [](const unsigned char *lo, const unsigned char *hi) {
        const int64_t as_unsigned = static_cast<int64_t>(le16(hi)) - le16(lo) + 1;
        const int64_t as_signed = static_cast<int64_t>(static_cast<int16_t>(le16(hi))) -
                                  static_cast<int16_t>(le16(lo)) + 1;
        return as_unsigned > as_signed ? as_unsigned : as_signed;
    };
    *w = extent(b + 4, b + 8);
    *h = extent(b + 6, b + 10);
    return true;
}

bool bmp_size(ALLEGRO_FILE *file, int64_t *w, int64_t *h)
{
    unsigned char b[26];
    if (!read_exactly(file, b, sizeof b) || b[0] != 'B' || b[1] != 'M')
        return false;
    if (le32(b + 14) == 12) { // the old OS/2 header: 16-bit sizes
        *w = le16(b + 18);
        *h = le16(b + 20);
        return true;
    }
    *w = static_cast<int32_t>(le32(b + 18));
    const int64_t height = static_cast<int32_t>(le32(b + 22));
    *h = height < 0 ? -height : height; // negative: rows top to bottom
    return true;
}

bool tga_size(ALLEGRO_FILE *file, int64_t *w, int64_t *h)
{
    unsigned char b[18];
    if (!read_exactly(file, b, sizeof b))
        return false;
    *w = le16(b + 12);
    *h = le16(b + 14);
    return true;
}

// Walks the JPEG markers up to the first frame header.
bool jpeg_size(ALLEGRO_FILE *file, int64_t *w, int64_t *h)
{
    unsigned char b[2];
    if (!read_exactly(file, b, 2) || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    for (;;) {
        int c = al_fgetc(file);
        if (c != 0xFF)
            return false;
        while ((c = al_fgetc(file)) == 0xFF) {
        }
        if (c == EOF || c == 0xD9 || c == 0xDA)
            return false; // the image ended, or its data began, with no frame header
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7))
            continue; // markers without a length
        unsigned char length[2];
        if (!read_exactly(file, length, 2) || be16(length) < 2)
            return false;
        const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            unsigned char f[5];
            if (!read_exactly(file, f, 5))
                return false;
            *h = be16(f + 1);
            *w = be16(f + 3);
            return true;
        }
        if (!al_fseek(file, be16(length) - 2, ALLEGRO_SEEK_CUR))
            return false;
    }
}

std::string lower(const char *text)
{
    std::string s = text ? text : "";
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The format Allegro's loaders take the file for: its content first, then
// the extension.
std::string format_of(ALLEGRO_FILE *file, const char *extension)
{
    const char *identified = al_identify_bitmap_f(file);
    return lower(identified ? identified : extension);
}

const char *extension_of(const char *filename)
{
    const char *dot = std::strrchr(filename, '.');
    const char *slash = std::strrchr(filename, '/');
    return dot && (!slash || dot > slash) ? dot : "";
}

bool fits(int64_t w, int64_t h, int64_t max_width, int64_t max_height, int64_t max_pixels)
{
    return w <= max_width && h <= max_height && w * h <= max_pixels;
}

} // namespace

namespace {

// The size the image at the file's position states, as qvf_read_image_size_f
// reads it; QVF_IMAGE_FITS when one was read, else why not.
int read_size(ALLEGRO_FILE *file, const char *extension, int64_t *width, int64_t *height)
{
    const int64_t start = al_ftell(file);
    if (start < 0)
        return QVF_IMAGE_UNKNOWN;
    const std::string format = format_of(file, extension);
    int64_t w = 0, h = 0;
    int found = QVF_IMAGE_UNKNOWN;
    if (format == ".png")
        found = png_size(file, &w, &h);
    else if (format == ".pcx")
        found = pcx_size(file, &w, &h) ? QVF_IMAGE_FITS : QVF_IMAGE_UNKNOWN;
    else if (format == ".bmp")
        found = bmp_size(file, &w, &h) ? QVF_IMAGE_FITS : QVF_IMAGE_UNKNOWN;
    else if (format == ".tga")
        found = tga_size(file, &w, &h) ? QVF_IMAGE_FITS : QVF_IMAGE_UNKNOWN;
    else if (format == ".jpg" || format == ".jpeg")
        found = jpeg_size(file, &w, &h) ? QVF_IMAGE_FITS : QVF_IMAGE_UNKNOWN;
    al_fclearerr(file);
    if (!al_fseek(file, start, ALLEGRO_SEEK_SET))
        return QVF_IMAGE_UNKNOWN;
    if (found != QVF_IMAGE_FITS)
        return found;
    if (w <= 0 || h <= 0)
        return QVF_IMAGE_UNKNOWN;
    *width = w;
    *height = h;
    return QVF_IMAGE_FITS;
}

// Checks the image in an open file; `format` is the format it is read as.
int check_open_file(ALLEGRO_FILE *file, const char *format, int64_t max_width, int64_t max_height,
                    int64_t max_pixels, int64_t *width, int64_t *height)
{
    if (al_fsize(file) == 0)
        return QVF_IMAGE_EMPTY;
    int64_t w = 0, h = 0;
    const int found = read_size(file, format, &w, &h);
    if (found != QVF_IMAGE_FITS)
        return found;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return fits(w, h, max_width, max_height, max_pixels) ? QVF_IMAGE_FITS : QVF_IMAGE_TOO_LARGE;
}

} // namespace

bool qvf_read_image_size_f(ALLEGRO_FILE *file, const char *extension, int64_t *width, int64_t *height)
{
    if (!file || !width || !height)
        return false;
    return read_size(file, extension, width, height) == QVF_IMAGE_FITS;
}

int qvf_check_image_file(const char *filename, int64_t max_width, int64_t max_height, int64_t max_pixels,
                         int64_t *width, int64_t *height)
{
    if (!filename)
        return QVF_IMAGE_NOT_OPENED;
    ALLEGRO_FILE *file = al_fopen(filename, "rb");
    if (!file)
        return QVF_IMAGE_NOT_OPENED;
    const int check =
        check_open_file(file, extension_of(filename), max_width, max_height, max_pixels, width, height);
    al_fclose(file);
    return check;
}

bool qvf_image_file_fits(const char *filename, int64_t max_width, int64_t max_height, int64_t max_pixels)
{
    return qvf_check_image_file(filename, max_width, max_height, max_pixels, nullptr, nullptr) == QVF_IMAGE_FITS;
}

ALLEGRO_BITMAP *qvf_load_bitmap_within(const char *filename, int64_t max_width, int64_t max_height,
                                       int64_t max_pixels, int *check)
{
    int found = QVF_IMAGE_NOT_OPENED;
    ALLEGRO_BITMAP *bitmap = nullptr;
    ALLEGRO_FILE *file = filename ? al_fopen(filename, "rb") : nullptr;
    if (file) {
        const std::string format = format_of(file, extension_of(filename));
        found = check_open_file(file, format.c_str(), max_width, max_height, max_pixels, nullptr, nullptr);
        if (found == QVF_IMAGE_FITS) {
            bitmap = al_load_bitmap_f(file, format.c_str());
            if (!bitmap)
                found = QVF_IMAGE_NOT_DECODED;
        }
        al_fclose(file);
    }
    if (check)
        *check = found;
    return bitmap;
}

ALLEGRO_BITMAP *qvf_load_bitmap_checked(const char *filename)
{
    return qvf_load_bitmap_within(filename, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_PIXELS,
                                  nullptr);
}
