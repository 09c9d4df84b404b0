// Nine-patch bitmaps loaded from image files: the input, after a byte that
// picks the file's name (and so the loader Allegro falls back on), is the
// image file, read with load_nine_patch_bitmap from memory. Whatever loads is
// laid out and drawn at sizes taken from the image's own size; its spans must
// cover the marker ring exactly.
#include "fuzz/support/memory_files.h"
#include "qvf/record.h"
#include "qvgui/nine_patch.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void check_axis(const NINE_PATCH_AXIS &axis, int length)
{
    int position = 1;
    for (int i = 0; i < axis.count; i++) {
        check(axis.spans[i].offset == position && axis.spans[i].length > 0);
        position += axis.spans[i].length;
    }
    check(position == length - 1 || (axis.count == 0 && length <= 2));
    check(axis.fixed >= 0 && axis.fixed <= length - 2);
}

ALLEGRO_BITMAP *target;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_init() || !al_init_image_addon())
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    target = al_create_bitmap(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const names[] = {"patch.png", "patch.pcx", "patch.bmp", "patch"};
    const char *name = names[data[0] & 3];
    memory_files_clear();
    memory_files_add(name, data + 1, size - 1);

    const ALLEGRO_FILE_INTERFACE *previous = al_get_new_file_interface();
    al_set_new_file_interface(&memory_files_interface);
    NINE_PATCH_BITMAP *p = load_nine_patch_bitmap(name);
    al_set_new_file_interface(previous);
    if (!p)
        return 0;

    const int w = al_get_bitmap_width(p->bitmap);
    const int h = al_get_bitmap_height(p->bitmap);
    check(w <= QVF_RECORD_MAX_SIDE && h <= QVF_RECORD_MAX_SIDE &&
          static_cast<int64_t>(w) * h <= QVF_RECORD_MAX_PIXELS);
    check(p->width == w - 2 && p->height == h - 2);
    check_axis(p->h, w);
    check_axis(p->v, h);

    al_set_target_bitmap(target);
    const int seed = data[0] >> 2;
    for (int i = 0; i < 4; i++) {
        const int dw = (get_nine_patch_bitmap_min_width(p) + seed * (i + 1)) % 64;
        const int dh = (get_nine_patch_bitmap_min_height(p) + seed * (3 - i)) % 64;
        draw_nine_patch_bitmap(p, al_map_rgba(255, 255, 255, 255), i, -i, dw, dh);
    }
    ALLEGRO_BITMAP *made = create_bitmap_from_nine_patch(p, 1 + seed % 40, 1 + (seed * 7) % 40);
    check(made && al_get_target_bitmap() == target);
    al_destroy_bitmap(made);
    al_set_target_bitmap(nullptr);
    destroy_nine_patch_bitmap(p);
    return 0;
}
