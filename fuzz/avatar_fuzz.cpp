// The avatar as a whole: an image (PNG, PCX, or a PNG under ".pda") and its
// tag file, loaded with pello_load_avatar from files held in memory. Input:
// one byte choosing the image's name, three bytes (little-endian) giving the
// image's length, the image, then the tag file (none when nothing is left).
// Whatever loads must have four faces inside the image and terminated tags,
// and must leave no resource records behind once destroyed.
#include "core/palette_loaders.h"
#include "editor/picture/avatar.h"
#include "fuzz/support/memory_files.h"
#include "qvf/animation.h"
#include "qvf/resource.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool terminated(const char *field, size_t size)
{
    return std::memchr(field, 0, size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr) || !al_init_image_addon())
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    pello_register_resource_loaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    static const char *const names[] = {"avatar.png", "avatar.pcx", "avatar.pda", "AVATAR.PCX"};
    const char *name = names[data[0] & 3];
    size_t image = static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8 |
                   static_cast<size_t>(data[3]) << 16;
    data += 4;
    size -= 4;
    if (image > size)
        image = size;

    memory_files_clear();
    memory_files_add(name, data, image);
    if (size > image) {
        std::string tags(name, std::strrchr(name, '.'));
        memory_files_add(tags + ".ini", data + image, size - image);
    }

    const int records = qvf_resources;
    PELLO_AVATAR *avatar = pello_load_avatar(name, &memory_files_interface);
    check(al_get_new_file_interface() != &memory_files_interface);
    if (avatar) {
        check(avatar->source && avatar->source->bitmaps->count == 1);
        ALLEGRO_BITMAP *source = avatar->source->bitmaps->bitmap[0];
        const int w = al_get_bitmap_width(source);
        check(w >= PELLO_AVATAR_FACES && w <= PELLO_AVATAR_FACES * PELLO_AVATAR_MAX_FACE_SIDE);
        check(al_get_bitmap_height(source) <= PELLO_AVATAR_MAX_FACE_SIDE);
        for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
            ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(avatar, i);
            check(face && al_get_bitmap_width(face) == w / PELLO_AVATAR_FACES &&
                  al_get_parent_bitmap(face) == source);
            // Every corner of a face is a pixel of the image.
            al_get_pixel(face, 0, 0);
            al_get_pixel(face, al_get_bitmap_width(face) - 1, al_get_bitmap_height(face) - 1);
        }
        check(terminated(avatar->name, sizeof avatar->name));
        check(terminated(avatar->author, sizeof avatar->author));
        check(terminated(avatar->comment, sizeof avatar->comment));
        pello_destroy_avatar(avatar);
    }
    check(qvf_resources == records);
    return 0;
}
