// The undo history's snapshot reader (undo_read_snapshot_image_f) on any
// bytes, as a history folder on disk may hold them. Whatever it accepts must
// be a PNG that Allegro's own reader loads with exactly the same pixels: the
// reader never shows a picture the file does not hold. A bitmap of 8 x 2 is
// offered for reuse each time. Input: one byte, then the file; when the
// byte is odd, every whole chunk's checksum is put right first, so the
// fuzzer gets past the checksums to the picture data itself.
#include "editor/picture/undo_snapshot.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_memfile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool same_pixels(ALLEGRO_BITMAP *a, ALLEGRO_BITMAP *b)
{
    const int w = al_get_bitmap_width(a), h = al_get_bitmap_height(a);
    if (w != al_get_bitmap_width(b) || h != al_get_bitmap_height(b))
        return false;
    ALLEGRO_LOCKED_REGION *ra = al_lock_bitmap(a, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    ALLEGRO_LOCKED_REGION *rb = al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    bool same = ra && rb;
    for (int y = 0; same && y < h; y++)
        same = std::memcmp(static_cast<const char *>(ra->data) + static_cast<ptrdiff_t>(y) * ra->pitch,
                           static_cast<const char *>(rb->data) + static_cast<ptrdiff_t>(y) * rb->pitch,
                           static_cast<size_t>(w) * 4) == 0;
    if (ra)
        al_unlock_bitmap(a);
    if (rb)
        al_unlock_bitmap(b);
    return same;
}

ALLEGRO_BITMAP *reuse = nullptr;

uint32_t get32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Puts the checksum of every whole chunk after the signature right.
void fix_checksums(std::vector<uint8_t> *file)
{
    size_t at = 8;
    while (at + 12 <= file->size()) {
        const size_t length = get32(file->data() + at);
        if (length > file->size() - at - 12)
            break;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, file->data() + at + 4, static_cast<uInt>(length + 4)));
        uint8_t *p = file->data() + at + 8 + length;
        p[0] = static_cast<uint8_t>(crc >> 24);
        p[1] = static_cast<uint8_t>(crc >> 16);
        p[2] = static_cast<uint8_t>(crc >> 8);
        p[3] = static_cast<uint8_t>(crc);
        at += 12 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr) || !al_init_image_addon())
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    al_set_config_value(al_get_system_config(), "image", "png_screen_gamma", "0");
    reuse = al_create_bitmap(8, 2);
    if (!reuse)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;  // Allegro's memory files cannot be empty
    const bool fix = data[0] & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    size--;
    if (fix)
        fix_checksums(&bytes);
    ALLEGRO_FILE *f = al_open_memfile(bytes.data(), static_cast<int64_t>(size), "rb");
    if (!f)
        return 0;
    ALLEGRO_BITMAP *image = undo_read_snapshot_image_f(f, reuse);
    al_fclose(f);
    if (!image)
        return 0;
    f = al_open_memfile(bytes.data(), static_cast<int64_t>(size), "rb");
    check(f != nullptr);
    ALLEGRO_BITMAP *general = al_load_bitmap_f(f, ".png");
    al_fclose(f);
    check(general != nullptr);
    check(same_pixels(image, general));
    al_destroy_bitmap(general);
    if (image != reuse)
        al_destroy_bitmap(image);
    return 0;
}
