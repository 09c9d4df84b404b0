#include "editor/picture/preview.h"

#include "core/palette_loaders.h"
#include "editor/picture/avatar.h"
#include "editor/picture/first_face.h"
#include "editor/picture/file_replace.h"
#include "editor/picture/image_files.h"
#include "qvf/animation.h"
#include "qvf/animation_file.h"

#include <allegro5/allegro_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

// Writes the animation beside `target` and renames it over `target` once
// it is complete.
static bool save_replacing(const QVF_ANIMATION *animation, const char *target)
{
    PELLO_FILE_REPLACEMENT file;
    bool written = pello_replace_begin(&file, target);
    written = written && qvf_save_animation_f(animation, file.file);
    written = pello_replace_close(&file) && written;
    written = written && pello_replace_commit(&file);
    pello_replace_discard(&file);
    return written;
}

// The preview animation of the face: its one bitmap in one frame, as the
// avatar's face animations are made.
static QVF_ANIMATION *face_animation(ALLEGRO_BITMAP *face)
{
    QVF_ANIMATION *animation = qvf_create_animation();
    if (!animation || !qvf_animation_add_bitmap(animation, face)) {
        qvf_destroy_animation(animation);
        al_destroy_bitmap(face);
        return nullptr;
    }
    qvf_animation_add_frame(animation, 0, 0, 0, 0, static_cast<float>(al_get_bitmap_width(face)),
                            static_cast<float>(al_get_bitmap_height(face)), 0, 1, 0);
    return animation;
}

bool app_make_preview(const char *file)
{
    // A PNG avatar: only its first face is read. Anything else: the whole
    // avatar.
    bool handled = false;
    ALLEGRO_BITMAP *face = file ? pello_load_first_face_png(file, &handled) : nullptr;
    QVF_ANIMATION *preview = face ? face_animation(face) : nullptr;
    PELLO_AVATAR *avatar = file && !handled ? pello_load_avatar(file, nullptr) : nullptr;
    if (avatar)
        preview = avatar->face[0];
    if (!preview && !(avatar && !avatar->face[0])) {
        fprintf(stderr, "Unable to load avatar %s\n", file ? file : "");
        return false;
    }
    bool written = false;
    ALLEGRO_PATH *path = al_create_path(file);
    if (path) {
        al_set_path_extension(path, ".qva");
        const char *target = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
        if (preview)
            written = save_replacing(preview, target);
        if (!written)
            fprintf(stderr, "Unable to write preview %s\n", target);
        al_destroy_path(path);
    }
    if (avatar)
        pello_destroy_avatar(avatar);
    else
        qvf_destroy_animation(preview);
    return written;
}

bool app_start_without_display(void)
{
    // Allegro's X11 system driver connects to the X server named by DISPLAY
    // as soon as it starts, and keeps a thread for its events; reading and
    // writing avatar files needs neither, and must work the same with or
    // without a server.
    unsetenv("DISPLAY");
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        printf("Could not initialize Allegro!\n");
        return false;
    }
    if (!al_init_image_addon()) {
        printf("Failed to initialize image add-on!\n");
        return false;
    }
    // The editor's bitmap settings (straight alpha, no filtering), in memory.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    app_load_pixels_as_stored();
    pello_register_resource_loaders();
    return true;
}

bool app_run_make_preview(const char *file)
{
    return app_start_without_display() && app_make_preview(file);
}
