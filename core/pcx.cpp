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

// A bitmap locked for writing 32-bit pixels. The lock uses the bitmap's own
// layout when it is one of the common 8-bit-per-channel ones (no conversion
// on unlock); otherwise bytes in the order red, green, blue, alpha.
struct PixelLock {
    ALLEGRO_BITMAP *bitmap = nullptr;
    ALLEGRO_LOCKED_REGION *region = nullptr;
    int red_shift = 0, green_shift = 8, blue_shift = 16, alpha_shift = 24;

    bool lock(ALLEGRO_BITMAP *b)
    {
        bitmap = b;
        region = al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ANY_32_WITH_ALPHA, ALLEGRO_LOCK_WRITEONLY);
        if (region && set_shifts(region->format))
            return true;
        if (region)
            al_unlock_bitmap(b);
        region = al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
        return region && set_shifts(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);
    }

    bool set_shifts(int format)
    {
        int r, g, b, a;
        switch (format) {
        case ALLEGRO_PIXEL_FORMAT_ARGB_8888: a = 24, r = 16, g = 8, b = 0; break;
        case ALLEGRO_PIXEL_FORMAT_RGBA_8888: r = 24, g = 16, b = 8, a = 0; break;
        case ALLEGRO_PIXEL_FORMAT_ABGR_8888: a = 24, b = 16, g = 8, r = 0; break;
        case ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE: {
            // Bytes r, g, b, a in memory, whatever the machine's byte order.
            const uint8_t bytes[4] = {1, 2, 3, 4};
            uint32_t v;
            memcpy(&v, bytes, 4);
            bool little = (v & 0xFF) == 1;
            r = little ? 0 : 24, g = little ? 8 : 16, b = little ? 16 : 8, a = little ? 24 : 0;
            break;
        }
        default: return false;
        }
        red_shift = r, green_shift = g, blue_shift = b, alpha_shift = a;
        return true;
    }

    uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const
    {
        return r << red_shift | g << green_shift | b << blue_shift | a << alpha_shift;
    }

    uint8_t *row(int y) const
    {
        return static_cast<uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
    }

    void unlock() { al_unlock_bitmap(bitmap); }
};

void store32(uint8_t *out, uint32_t value) { memcpy(out, &value, 4); }

ALLEGRO_BITMAP *decode_indexed(PcxReader &reader, ALLEGRO_BITMAP *bitmap, int width, int height,
                               int bytes_per_line)
{
    PixelLock pixels;
    if (!pixels.lock(bitmap))
        return nullptr;
    // The indices of each line are kept at the start of its row until the
    // palette, which follows the image data, is known.
    std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
    for (int y = 0; y < height; y++) {
        if (!decode_line(reader, line.data(), bytes_per_line)) {
            pixels.unlock();
            return nullptr;
        }
        memcpy(pixels.row(y), line.data(), static_cast<size_t>(width));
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

    // Index 0 is transparent, stored as (0, 0, 0, 0) like every transparent
    // pixel the editor makes.
    uint32_t colors[256];
    for (int i = 0; i < 256; i++)
        colors[i] = pixels.pack(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2], 255);
    colors[0] = 0;

    // Expand each row in place from its end: pixel x's four bytes never cover
    // an index still to be read.
    for (int y = 0; y < height; y++) {
        uint8_t *row = pixels.row(y);
        for (int x = width - 1; x >= 0; x--)
            store32(row + 4 * x, colors[row[x]]);
    }
    pixels.unlock();
    return bitmap;
}

ALLEGRO_BITMAP *decode_truecolor(PcxReader &reader, ALLEGRO_BITMAP *bitmap, int width, int height,
                                 int bytes_per_line)
{
    PixelLock pixels;
    if (!pixels.lock(bitmap))
        return nullptr;
    // Each line holds the red, green and blue planes one after the other.
    std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line) * 3);
    const uint8_t *red = line.data();
    const uint8_t *green = red + bytes_per_line;
    const uint8_t *blue = green + bytes_per_line;
    for (int y = 0; y < height; y++) {
        if (!decode_line(reader, line.data(), bytes_per_line * 3)) {
            pixels.unlock();
            return nullptr;
        }
        uint8_t *out = pixels.row(y);
        for (int x = 0; x < width; x++, out += 4)
            store32(out, pixels.pack(red[x], green[x], blue[x], 255));
    }
    pixels.unlock();
    return bitmap;
}

// False when the file is known to be too short to hold `bytes` of decoded
// data: a two-byte run gives at most 63 bytes.
bool file_can_hold(const PcxReader &reader, int64_t bytes)
{
    int64_t size = al_fsize(reader.file);
    int64_t position = al_ftell(reader.file);
    if (size < 0 || position < 0)
        return true;
    int64_t left = size - position + static_cast<int64_t>(reader.count - reader.position);
    return left >= 0 && left * 32 >= bytes;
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

    ALLEGRO_BITMAP *bitmap = nullptr;
    if ((planes == 1 || planes == 3) && pello_image_size_ok(width, height) &&
        bytes_per_line >= width &&
        file_can_hold(reader, static_cast<int64_t>(bytes_per_line) * planes * height)) {
        bitmap = al_create_bitmap(static_cast<int>(width), static_cast<int>(height));
    }
    if (bitmap) {
        ALLEGRO_BITMAP *done;
        if (planes == 1)
            done = decode_indexed(reader, bitmap, static_cast<int>(width), static_cast<int>(height),
                                  bytes_per_line);
        else
            done = decode_truecolor(reader, bitmap, static_cast<int>(width),
                                    static_cast<int>(height), bytes_per_line);
        if (!done || al_ferror(file)) {
            al_destroy_bitmap(bitmap);
            bitmap = nullptr;
        }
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
