// Feeds arbitrary images to the nine-patch reader, then lays out and draws
// whatever it accepts at fuzzed sizes.
#include "qvgui/nine_patch.h"

#include <allegro5/allegro.h>

#include <cstdint>

namespace {

// Traps on a failed condition instead of returning, so the fuzzer keeps the input as a crash.
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Maps an input byte to one of seven fixed colours, or for v%8 == 7 to one built from v itself;
// e.g. v=15 gives rgba(15, 7, 5, 15).
ALLEGRO_COLOR palette_color(int v)
{
    switch (v % 8) {
    case 0: return al_map_rgba(0, 0, 0, 0);
    case 1: return al_map_rgba(0, 0, 0, 255);
    case 2: return al_map_rgba(255, 255, 255, 255);
    case 3: return al_map_rgba(0, 0, 0, 128);
    case 4: return al_map_rgba(200, 10, 10, 255);
    case 5: return al_map_rgba(255, 255, 255, 0);
    case 6: return al_map_rgba(20, 200, 20, 255);
    default: return al_map_rgba(v, v / 2, v / 3, v);
    }
}

// The spans must tile the inside of the one-pixel border with no gaps: they start at offset 1 and
// end at length-1. For example, length 10 with spans (1,3) and (4,5) ends at 9.
void check_axis(const NINE_PATCH_AXIS &axis, int length, int drawn)
{
    int position = 1;
    int total = 0;
    for (int i = 0; i < axis.count; i++) {
        check(axis.spans[i].offset == position);
        check(axis.spans[i].length > 0);
        position += axis.spans[i].length;
        total += axis.spans[i].dest_length;
    }
    check(position == length - 1);
    check(axis.fixed >= 0 && axis.fixed <= length - 2);
    // A drawn value of -1 skips the destination check. This is used after loading, before anything
    // has been drawn.
    if (drawn >= 0)
        check(total == drawn);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    al_init();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // Each side is 1 to 20 pixels; data[0]=45 gives w = 1 + 5 = 6.
    int w = 1 + data[0] % 20;
    int h = 1 + data[1] % 20;
    // Raw mode takes four bytes per pixel; otherwise one byte picks a palette colour.
    bool raw = data[2] & 1;
    size_t pos = 3;
    // Returns 0 once the input runs out, so short inputs still fill every pixel and size.
    auto next = [&]() -> int { return pos < size ? data[pos++] : 0; };

    ALLEGRO_BITMAP *image = al_create_bitmap(w, h);
    if (!image)
        return 0;
    ALLEGRO_BITMAP *target = al_create_bitmap(48, 48);
    al_set_target_bitmap(image);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            if (raw) {
                int r = next(), g = next(), b = next(), a = next();
                al_put_pixel(x, y, al_map_rgba(r, g, b, a));
            } else {
                al_put_pixel(x, y, palette_color(next()));
            }
        }
    }

    NINE_PATCH_BITMAP *p = create_nine_patch_bitmap(image, true);
    // The image is destroyed here only when no nine-patch was made from it.
    if (!p) {
        al_destroy_bitmap(image);
        al_destroy_bitmap(target);
        return 0;
    }
    check_axis(p->h, w, -1);
    check_axis(p->v, h, -1);
    NINE_PATCH_PADDING pad;
    get_nine_patch_padding(p, &pad);
    check(pad.left >= -1 && pad.left < w && pad.right >= -1 && pad.right < w);
    check(pad.top >= -1 && pad.top < h && pad.bottom >= -1 && pad.bottom < h);

    al_set_target_bitmap(target);
    for (int i = 0; i < 4; i++) {
        int dw = next() % 48;
        int dh = next() % 48;
        draw_nine_patch_bitmap(p, al_map_rgba(255, 255, 255, 255), next() % 8, next() % 8, dw, dh);
        // Destination lengths are compared only for sizes of at least the minimum that differ from
        // the bitmap's own size.
        if (dw >= get_nine_patch_bitmap_min_width(p) && dh >= get_nine_patch_bitmap_min_height(p) &&
            !(dw == p->width && dh == p->height)) {
            check_axis(p->h, w, dw);
            check_axis(p->v, h, dh);
        }
    }
    draw_nine_patch_bitmap(p, al_map_rgba(255, 255, 255, 255), 0, 0, p->width, p->height);
    ALLEGRO_BITMAP *made = create_bitmap_from_nine_patch(p, 1 + next() % 40, 1 + next() % 40);
    // Building a bitmap must leave the drawing target as it was.
    check(made && al_get_target_bitmap() == target);
    al_destroy_bitmap(made);
    al_set_target_bitmap(nullptr);
    destroy_nine_patch_bitmap(p);
    al_destroy_bitmap(target);
    return 0;
}
