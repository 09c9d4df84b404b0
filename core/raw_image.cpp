#include "core/raw_image.h"

#include "core/image_limits.h"

#include <stdint.h>
#include <string.h>

#include <vector>

const unsigned char *pello_resource_palette = nullptr;

const unsigned char *pello_set_resource_palette(const unsigned char *palette)
{
    pello_resource_palette = palette;
    return pello_resource_palette;
}

ALLEGRO_BITMAP *pello_load_raw_image_f(ALLEGRO_FILE *file, int option)
{
    if (!file || !pello_resource_palette)
        return nullptr;
    uint8_t size[4];
    if (al_fread(file, size, 4) != 4)
        return nullptr;
    long width = static_cast<int16_t>(static_cast<uint16_t>(size[0] | (size[1] << 8)));
    long height = static_cast<int16_t>(static_cast<uint16_t>(size[2] | (size[3] << 8)));
    if (!pello_image_size_ok(width, height))
        return nullptr;

    // One byte per pixel: a file known to hold fewer bytes than that cannot
    // be this image, and is refused before anything is allocated.
    size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    int64_t file_size = al_fsize(file);
    int64_t position = al_ftell(file);
    if (file_size >= 0 && position >= 0 && file_size - position < static_cast<int64_t>(total))
        return nullptr;

    // Read the indices before making the bitmap, growing the buffer only as
    // data arrives; a stream that ends before the last pixel is refused.
    std::vector<uint8_t> indices;
    size_t got = 0;
    while (got < total) {
        size_t want = total - got;
        if (want > 65536)
            want = 65536;
        indices.resize(got + want);
        size_t n = al_fread(file, &indices[got], want);
        got += n;
        if (n < want)
            return nullptr;
    }

    uint8_t colors[256][4];
    for (int i = 0; i < 256; i++) {
        colors[i][0] = pello_resource_palette[i * 3];
        colors[i][1] = pello_resource_palette[i * 3 + 1];
        colors[i][2] = pello_resource_palette[i * 3 + 2];
        colors[i][3] = 255;
    }
    if (option > 0)
        memset(colors[0], 0, 4);

    ALLEGRO_BITMAP *bitmap = al_create_bitmap(static_cast<int>(width), static_cast<int>(height));
    if (!bitmap)
        return nullptr;
    ALLEGRO_LOCKED_REGION *region =
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (!region) {
        al_destroy_bitmap(bitmap);
        return nullptr;
    }
    const uint8_t *index = indices.data();
    for (long y = 0; y < height; y++) {
        uint8_t *out = static_cast<uint8_t *>(region->data) + static_cast<ptrdiff_t>(y) * region->pitch;
        for (long x = 0; x < width; x++, out += 4)
            memcpy(out, colors[*index++], 4);
    }
    al_unlock_bitmap(bitmap);
    return bitmap;
}
