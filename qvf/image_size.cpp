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

bool png_size(ALLEGRO_FILE *file, int64_t *w, int64_t *h)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char b[24];
    if (!read_exactly(file, b, sizeof b) || memcmp(b, signature, 8) != 0 || be32(b + 8) != 13 ||
        memcmp(b + 12, "IHDR", 4) != 0)
        return false;
    *w = be32(b + 16);
    *h = be32(b + 20);
    return true;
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

bool qvf_read_image_size_f(ALLEGRO_FILE *file, const char *extension, int64_t *width, int64_t *height)
{
    if (!file || !width || !height)
        return false;
    const int64_t start = al_ftell(file);
    if (start < 0)
        return false;
    const std::string format = format_of(file, extension);
    int64_t w = 0, h = 0;
    bool read = false;
    if (format == ".png")
        read = png_size(file, &w, &h);
    else if (format == ".pcx")
        read = pcx_size(file, &w, &h);
    else if (format == ".bmp")
        read = bmp_size(file, &w, &h);
    else if (format == ".tga")
        read = tga_size(file, &w, &h);
    else if (format == ".jpg" || format == ".jpeg")
        read = jpeg_size(file, &w, &h);
    al_fclearerr(file);
    if (!al_fseek(file, start, ALLEGRO_SEEK_SET) || !read || w <= 0 || h <= 0)
        return false;
    *width = w;
    *height = h;
    return true;
}

bool qvf_image_file_fits(const char *filename, int64_t max_width, int64_t max_height, int64_t max_pixels)
{
    if (!filename)
        return false;
    ALLEGRO_FILE *file = al_fopen(filename, "rb");
    if (!file)
        return false;
    int64_t w, h;
    const bool ok = qvf_read_image_size_f(file, extension_of(filename), &w, &h) &&
                    fits(w, h, max_width, max_height, max_pixels);
    al_fclose(file);
    return ok;
}

ALLEGRO_BITMAP *qvf_load_bitmap_checked(const char *filename)
{
    if (!filename)
        return nullptr;
    ALLEGRO_FILE *file = al_fopen(filename, "rb");
    if (!file)
        return nullptr;
    const std::string format = format_of(file, extension_of(filename));
    int64_t w, h;
    ALLEGRO_BITMAP *bitmap = nullptr;
    if (qvf_read_image_size_f(file, format.c_str(), &w, &h) &&
        fits(w, h, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_PIXELS))
        bitmap = al_load_bitmap_f(file, format.c_str());
    al_fclose(file);
    return bitmap;
}
