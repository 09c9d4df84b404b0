// Undo snapshots written directly as PNG files with zlib.
#include "editor/undo_snapshot.h"

#include "editor/avatar.h"

#include <allegro5/allegro.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

void put32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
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

// Deflates rows into IDAT chunks.
struct PngStream {
    FILE *file = nullptr;
    z_stream z{};
    std::vector<uint8_t> out;
    bool ok = true;

    bool begin(int level)
    {
        out.resize(1 << 20);
        return deflateInit(&z, level) == Z_OK;
    }
    void flush_out()
    {
        const size_t n = out.size() - z.avail_out;
        if (n && ok)
            ok = write_chunk(file, "IDAT", out.data(), n);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
    }
    void feed(const uint8_t *data, size_t size, bool last)
    {
        z.next_in = const_cast<Bytef *>(data);
        z.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (z.avail_out == 0)
                flush_out();
            const int r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                flush_out();
                return;
            }
            if (r != Z_OK && r != Z_BUF_ERROR) {
                ok = false;
                return;
            }
            if (!last && z.avail_in == 0 && z.avail_out != 0)
                return;
        }
    }
};

// The PNG's scan lines, each a filter byte (0, none) and the row's pixels:
// the faces side by side, each w x h, their pixels copied unchanged, and
// transparent where a face is smaller or missing. Empty when a face cannot be
// read. The faces are locked one at a time: those of a loaded avatar share
// one image, which Allegro locks only once at a time.
std::vector<uint8_t> scan_lines(const PELLO_AVATAR *avatar, int w, int h)
{
    const size_t line = 1 + static_cast<size_t>(PELLO_AVATAR_FACES) * w * 4;
    std::vector<uint8_t> lines(line * static_cast<size_t>(h), 0);
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(avatar, i);
        if (!face)
            continue;
        const int fw = al_get_bitmap_width(face), fh = al_get_bitmap_height(face);
        const int cw = fw < w ? fw : w, ch = fh < h ? fh : h;
        ALLEGRO_LOCKED_REGION *region =
            al_lock_bitmap(face, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
        if (!region)
            return std::vector<uint8_t>();
        for (int y = 0; y < ch; y++)
            memcpy(&lines[static_cast<size_t>(y) * line + 1 + static_cast<size_t>(i) * w * 4],
                   static_cast<const uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch,
                   static_cast<size_t>(cw) * 4);
        al_unlock_bitmap(face);
    }
    return lines;
}

bool write_png(const char *path, const std::vector<uint8_t> &lines, int w, int h)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return false;
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const int width = PELLO_AVATAR_FACES * w;
    uint8_t ihdr[13];
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr + 4, static_cast<uint32_t>(h));
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 6;  // RGBA
    ihdr[10] = 0; // deflate
    ihdr[11] = 0; // adaptive filtering (every row uses filter 0, none)
    ihdr[12] = 0; // not interlaced
    bool ok = fwrite(signature, 1, 8, f) == 8 && write_chunk(f, "IHDR", ihdr, sizeof ihdr);

    PngStream png;
    png.file = f;
    const long pixels = static_cast<long>(width) * h;
    ok = ok && png.begin(pixels > UNDO_SNAPSHOT_STORE_PIXELS ? Z_NO_COMPRESSION : Z_BEST_SPEED);
    if (ok) {
        png.z.next_out = png.out.data();
        png.z.avail_out = static_cast<uInt>(png.out.size());
        png.feed(lines.data(), lines.size(), true);
        ok = png.ok;
        deflateEnd(&png.z);
    }
    ok = ok && write_chunk(f, "IEND", nullptr, 0);
    ok = fclose(f) == 0 && ok;
    return ok;
}

bool write_tags(const PELLO_AVATAR *avatar, const char *path)
{
    ALLEGRO_PATH *tag_path = al_create_path(path);
    ALLEGRO_CONFIG *config = tag_path ? pello_create_tag_config(avatar) : nullptr;
    bool ok = config != nullptr;
    if (ok) {
        al_set_path_extension(tag_path, ".ini");
        ok = al_save_config_file(al_path_cstr(tag_path, ALLEGRO_NATIVE_PATH_SEP), config);
    }
    if (config)
        al_destroy_config(config);
    if (tag_path)
        al_destroy_path(tag_path);
    return ok;
}

} // namespace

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
    const std::vector<uint8_t> lines = scan_lines(avatar, w, h);
    return !lines.empty() && write_png(path, lines, w, h) && write_tags(avatar, path);
}
