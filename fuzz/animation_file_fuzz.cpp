// Fuzz target for the animation file reader: any input must load cleanly or
// fail cleanly, and leave no resource records behind once destroyed.
#include "qvf/animation_file.h"
#include "qvf/resource.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_memfile.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr) || !al_init_image_addon())
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ALLEGRO_FILE *file = al_open_memfile(bytes.data(), static_cast<int64_t>(size), "rb");
    if (!file)
        return 0;
    const int records = qvf_resources;
    QVF_ANIMATION *animation = qvf_load_animation_f(file, "fuzz.qva");
    al_fclose(file);
    if (animation) {
        // Whatever loaded must be safe to look at and to copy.
        for (int tick = 0; tick < 2100; tick += 7) {
            if (QVF_ANIMATION_FRAME *frame = qvf_animation_get_frame(animation, tick))
                (void)frame->ticks;
            if (ALLEGRO_BITMAP *bitmap = qvf_animation_get_bitmap(animation, tick))
                (void)al_get_bitmap_width(bitmap);
        }
        QVF_ANIMATION *clone = qvf_clone_animation(animation);
        qvf_destroy_animation(clone);
        qvf_destroy_animation(animation);
    }
    if (qvf_resources != records)
        abort();
    return 0;
}
