/*
 * Loads an avatar, writes its first face as a .qva animation at the avatar's path with the
 * extension replaced, and destroys the avatar on every path after loading.
 */
#include "editor/preview.h"

#include "editor/avatar.h"
#include "qvf/animation_file.h"

#include <stdio.h>

bool app_make_preview(const char *file)
{
    PELLO_AVATAR *avatar = file ? pello_load_avatar(file, nullptr) : nullptr;
    if (!avatar) {
        printf("Unable to load avatar %s\n", file ? file : "");
        return false;
    }
    bool written = false;
    ALLEGRO_PATH *path = al_create_path(file);
    if (path) {
        al_set_path_extension(path, ".qva");
        // An avatar without a first face writes nothing, so the call returns false although the
        // avatar loaded.
        if (avatar->face[0])
            written = qvf_save_animation(avatar->face[0], al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP));
        al_destroy_path(path);
    }
    pello_destroy_avatar(avatar);
    return written;
}
