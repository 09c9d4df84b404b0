#include "core/pcx.h"

#include "core/image_limits.h"

#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

const int PCX_HEADER_SIZE = 128;
const int PCX_PALETTE_MARKER = 12;

// Buffered byte source over an Allegro file. Reading a block at a time keeps
// the decoder's inner loop free of per-byte calls through the file interface.
struct PcxReader {
    ALLEGRO_FILE *file;
    uint8_t buffer[16384];
    size_t position = 0;
    size_t count = 0;
    bool ended = false;

    explicit PcxReader(ALLEGRO_FILE *f) : file(f) {}

    bool refill()
    {
        if (ended)
            return false;
        count = al_fread(file, buffer, sizeof buffer);
        position = 0;
        if (count == 0) {
            ended = true;
            return false;
        }
        return true;
    }

    // Next byte 0 to 255, or -1 once the file has ended.
    int get()
    {
        if (position == count && !refill())
            return -1;
        return buffer[position++];
    }

    // Copies up to `n` bytes; returns how many there were.
    size_t read(uint8_t *out, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            if (position == count && !refill())
                break;
            size_t take = count - position;
            if (take > n - done)
                take = n - done;
            memcpy(out + done, buffer + position, take);
            position += take;
            done += take;
        }
        return done;
    }

    // Gives back the bytes read ahead of the decoder, so the file is left just
    // after the image. Streams that cannot seek back stay where they are.
    void rewind_unused()
    {
        size_t unused = count - position;
        if (unused > 0)
            al_fseek(file, -static_cast<int64_t>(unused), ALLEGRO_SEEK_CUR);
        count = position = 0;
    }
};

int16_t read_le16(const uint8_t *p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Decodes one run-length encoded scan line of `length` bytes. A run that
// would pass the end of the line is cut there. False when the data ends
// before the line is complete.
bool decode_line(PcxReader &reader, uint8_t *line, int length)
{
    int x = 0;
    while (x < length) {
        int value;
        int run;
        // Fast path: both bytes of a run, or a literal, are in the buffer.
        if (reader.count - reader.position >= 2) {
            value = reader.buffer[reader.position++];
            if (value >= 0xC0) {
                run = value & 0x3F;
                value = reader.buffer[reader.position++];
            } else {
                line[x++] = static_cast<uint8_t>(value);
                continue;
            }
        } else {
            value = reader.get();
            if (value < 0)
                return false;
            run = 1;
            if (value >= 0xC0) {
                run = value & 0x3F;
                value = reader.get();
                if (value < 0)
                    return false;
            }
        }
        if (run > length - x)
            run = length - x;
        memset(line + x, value, static_cast<size_t>(run));
        x += run;
    }
    return true;
}

void pack_rgba(uint8_t *out, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

// Copies `height` rows of width × 4 bytes into a new bitmap locked in the
// R, G, B, A memory order. Null when the bitmap cannot be made or locked.
ALLEGRO_BITMAP *make_bitmap(int width, int height, const uint8_t *rgba)
{
    ALLEGRO_BITMAP *bitmap = al_create_bitmap(width, height);
    if (!bitmap)
        return nullptr;
    ALLEGRO_LOCKED_REGION *region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (!region) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    size_t row_bytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; y++) {
        uint8_t *row = static_cast<uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        memcpy(row, rgba + row_bytes * static_cast<size_t>(y), row_bytes);
    }
    al_unlock_bitmap(bitmap);
    return bitmap;
}

ALLEGRO_BITMAP *decode_indexed(PcxReader &reader, int width, int height, int bytes_per_line)
{
    std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
    // The buffers grow line by line, so a forged size costs memory only as
    // far as the file really holds data for it.
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; y++) {
        if (!decode_line(reader, line.data(), bytes_per_line))
            return nullptr;
        indices.insert(indices.end(), line.begin(), line.begin() + width);
    }

    // The palette follows the image data after a marker byte. Without one the
    // indices are shown as grey levels.
    uint8_t palette[768];
    for (int i = 0; i < 256; i++)
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<uint8_t>(i);
    for (;;) {
        int c = reader.get();
        if (c < 0)
            break;
        if (c == PCX_PALETTE_MARKER) {
            reader.read(palette, sizeof palette);
            break;
        }
    }
    if (al_ferror(reader.file))
        return nullptr;

    // Index 0 is transparent, stored as (0, 0, 0, 0) like every transparent
    // pixel the editor makes.
    uint8_t colors[256][4];
    for (int i = 0; i < 256; i++)
        pack_rgba(colors[i], palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2], 255);
    pack_rgba(colors[0], 0, 0, 0, 0);

    ALLEGRO_BITMAP *bitmap = al_create_bitmap(width, height);
    if (!bitmap)
        return nullptr;
    ALLEGRO_LOCKED_REGION *region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (!region) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    const uint8_t *index = indices.data();
    for (int y = 0; y < height; y++) {
        uint8_t *out = static_cast<uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        for (int x = 0; x < width; x++, out += 4)
            memcpy(out, colors[*index++], 4);
    }
    al_unlock_bitmap(bitmap);
    return bitmap;
}

ALLEGRO_BITMAP *decode_truecolor(PcxReader &reader, int width, int height, int bytes_per_line)
{
    // Each line holds the red, green and blue planes one after the other.
    std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line) * 3);
    std::vector<uint8_t> rgba;
    const uint8_t *red = line.data();
    const uint8_t *green = red + bytes_per_line;
    const uint8_t *blue = green + bytes_per_line;
    size_t row_bytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; y++) {
        if (!decode_line(reader, line.data(), bytes_per_line * 3))
            return nullptr;
        rgba.resize(rgba.size() + row_bytes);
        uint8_t *out = &rgba[rgba.size() - row_bytes];
        for (int x = 0; x < width; x++, out += 4)
            pack_rgba(out, red[x], green[x], blue[x], 255);
    }
    if (al_ferror(reader.file))
        return nullptr;
    return make_bitmap(width, height, rgba.data());
}

}  // namespace

ALLEGRO_BITMAP *load_pcx_f(ALLEGRO_FILE *file)
{
    if (!file)
        return nullptr;
    PcxReader reader(file);
    uint8_t header[PCX_HEADER_SIZE];
    if (reader.read(header, 4) != 4 || header[3] != 8) {
        reader.rewind_unused();
        return nullptr;
    }
    if (reader.read(header + 4, PCX_HEADER_SIZE - 4) != PCX_HEADER_SIZE - 4 || al_ferror(file)) {
        reader.rewind_unused();
        return nullptr;
    }
    long width = static_cast<long>(read_le16(header + 8)) - read_le16(header + 4) + 1;
    long height = static_cast<long>(read_le16(header + 10)) - read_le16(header + 6) + 1;
    int planes = header[65];
    int bytes_per_line = read_le16(header + 66);

    // The decoded pixels are gathered before the bitmap is made, so damaged
    // data fails without touching a half-written bitmap.
    ALLEGRO_BITMAP *bitmap = nullptr;
    if ((planes == 1 || planes == 3) && pello_image_size_ok(width, height) &&
        bytes_per_line >= width) {
        if (planes == 1)
            bitmap = decode_indexed(reader, static_cast<int>(width), static_cast<int>(height),
                                    bytes_per_line);
        else
            bitmap = decode_truecolor(reader, static_cast<int>(width), static_cast<int>(height),
                                      bytes_per_line);
    }
    reader.rewind_unused();
    return bitmap;
}

ALLEGRO_BITMAP *load_pcx(const char *filename)
{
    if (!filename)
        return nullptr;
    ALLEGRO_FILE *file = al_fopen(filename, "rb");
    if (!file)
        return nullptr;
    ALLEGRO_BITMAP *bitmap = load_pcx_f(file);
    al_fclose(file);
    return bitmap;
}
