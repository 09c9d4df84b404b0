#include "editor/picture/avatar.h"

#include "core/palette_loaders.h"
#include "editor/picture/file_replace.h"
#include "editor/raster/paint.h"
#include "qvf/animation.h"
#include "qvf/animation_file.h"
#include "qvf/image_size.h"
#include "qvf/record.h"
#include "qvf/resource.h"

#include <string.h>
#include <strings.h>

#include <string>

namespace {

// Copies a tag value, cut to the field and always terminated.
void copy_tag(char *field, size_t size, const char *value)
{
    if (!value)
        value = "";
    size_t n = strlen(value);
    if (n > size - 1)
        n = size - 1;
    memcpy(field, value, n);
    field[n] = '\0';
}

PELLO_AVATAR *allocate_avatar(void)
{
    PELLO_AVATAR *avatar = static_cast<PELLO_AVATAR *>(al_calloc(1, sizeof(PELLO_AVATAR)));
    return avatar;
}

// The image was loaded through the resource manager, which would destroy it
// and read the file again when the display's textures are lost or drawing is
// halted, leaving the face sub-bitmaps pointing at a destroyed bitmap and
// dropping every unsaved edit. The avatar therefore takes the image over:
// the record is dropped and the bitmap converted to the current new-bitmap
// settings, which let Allegro itself keep its pixels across such a loss.
void adopt_source_image(ALLEGRO_BITMAP *image)
{
    int index = qvf_find_resource(image);
    if (index >= 0)
        qvf_remove_resource(index);
    al_convert_bitmap(image);
}

void load_tags(PELLO_AVATAR *avatar, ALLEGRO_PATH *path)
{
    al_set_path_extension(path, ".ini");
    ALLEGRO_CONFIG *config = al_load_config_file(al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP));
    if (!config)
        return;
    copy_tag(avatar->name, sizeof avatar->name, al_get_config_value(config, "Tags", "name"));
    copy_tag(avatar->author, sizeof avatar->author, al_get_config_value(config, "Tags", "author"));
    copy_tag(avatar->comment, sizeof avatar->comment, al_get_config_value(config, "Tags", "comment"));
    al_destroy_config(config);
}

ALLEGRO_BITMAP *source_image(const PELLO_AVATAR *avatar)
{
    if (!avatar->source || !avatar->source->bitmaps || avatar->source->bitmaps->count < 1)
        return nullptr;
    return avatar->source->bitmaps->bitmap[0];
}

}  // namespace

ALLEGRO_BITMAP *pello_avatar_face_bitmap(const PELLO_AVATAR *avatar, int face)
{
    if (!avatar || face < 0 || face >= PELLO_AVATAR_FACES || !avatar->face[face])
        return nullptr;
    const QVF_ANIMATION_BITMAP_LIST *list = avatar->face[face]->bitmaps;
    if (!list || list->count < 1)
        return nullptr;
    return list->bitmap[0];
}

ALLEGRO_BITMAP *pello_avatar_first_face_bitmap(const PELLO_AVATAR *avatar)
{
    ALLEGRO_BITMAP *first = nullptr;
    for (int i = 0; i < PELLO_AVATAR_FACES && !first; i++)
        first = pello_avatar_face_bitmap(avatar, i);
    return first;
}

ALLEGRO_CONFIG *pello_create_tag_config(const PELLO_AVATAR *avatar)
{
    ALLEGRO_CONFIG *config = al_create_config();
    if (config) {
        al_set_config_value(config, "Tags", "name", avatar->name);
        al_set_config_value(config, "Tags", "author", avatar->author);
        al_set_config_value(config, "Tags", "comment", avatar->comment);
    }
    return config;
}

bool pello_build_avatar_from_source(PELLO_AVATAR *avatar)
{
    ALLEGRO_BITMAP *image = source_image(avatar);
    if (!image)
        return false;
    int w = al_get_bitmap_width(image) / PELLO_AVATAR_FACES;
    int h = al_get_bitmap_height(image);
    bool all = true;
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        QVF_ANIMATION *face = qvf_create_animation();
        avatar->face[i] = face;
        if (!face) {
            all = false;
            continue;
        }
        face->bitmaps->bitmap[0] = al_create_sub_bitmap(image, i * w, 0, w, h);
        face->bitmaps->count = face->bitmaps->bitmap[0] ? 1 : 0;
        if (!face->bitmaps->bitmap[0]) {
            all = false;
            continue;
        }
        qvf_animation_add_frame(face, 0, 0, 0, 0, static_cast<float>(w), static_cast<float>(h), 0, 1,
                                0);
    }
    return all;
}

bool pello_rebuild_avatar_from_source(PELLO_AVATAR *avatar)
{
    if (!avatar)
        return false;
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        if (avatar->face[i])
            qvf_destroy_animation(avatar->face[i]);
        avatar->face[i] = nullptr;
    }
    return pello_build_avatar_from_source(avatar);
}

PELLO_AVATAR *pello_load_avatar(const char *filename, const ALLEGRO_FILE_INTERFACE *file_interface)
{
    if (!filename)
        return nullptr;
    const ALLEGRO_FILE_INTERFACE *previous = al_get_new_file_interface();
    if (file_interface)
        al_set_new_file_interface(file_interface);

    PELLO_AVATAR *avatar = allocate_avatar();
    ALLEGRO_PATH *path = nullptr;
    if (avatar)
        avatar->source = qvf_create_animation();
    if (avatar && avatar->source)
        path = al_create_path(filename);
    if (path) {
        const char *extension = al_get_path_extension(path);
        int type = strcasecmp(extension, ".pcx") == 0 ? PELLO_RESOURCE_TYPE_PCX
                                                      : QVF_RESOURCE_TYPE_BITMAP;
        void **slot = reinterpret_cast<void **>(&avatar->source->bitmaps->bitmap[0]);
        // The whole image is decoded: the size its header states is checked
        // first (the PCX reader checks its own).
        if (type != QVF_RESOURCE_TYPE_BITMAP ||
            qvf_image_file_fits(filename, PELLO_AVATAR_FACES * PELLO_AVATAR_MAX_FACE_SIDE,
                                PELLO_AVATAR_MAX_FACE_SIDE, QVF_RECORD_MAX_PIXELS))
            qvf_load_resource(slot, type, filename, 0, 0, 0);
        ALLEGRO_BITMAP *image = avatar->source->bitmaps->bitmap[0];
        if (image && al_get_bitmap_width(image) >= PELLO_AVATAR_FACES) {
            adopt_source_image(image);
            avatar->source->bitmaps->count = 1;
            pello_build_avatar_from_source(avatar);
            load_tags(avatar, path);
        } else {
            if (image) {
                avatar->source->bitmaps->count = 1;  // destroyed with the source
            }
            pello_destroy_avatar(avatar);
            avatar = nullptr;
        }
        al_destroy_path(path);
    } else if (avatar) {
        pello_destroy_avatar(avatar);
        avatar = nullptr;
    }

    if (file_interface)
        al_set_new_file_interface(previous);
    return avatar;
}

PELLO_AVATAR *pello_create_avatar_from_image(ALLEGRO_BITMAP *image, const char *filename)
{
    if (!image)
        return nullptr;
    PELLO_AVATAR *avatar = allocate_avatar();
    if (avatar)
        avatar->source = qvf_create_animation();
    ALLEGRO_PATH *path = avatar && avatar->source && filename ? al_create_path(filename) : nullptr;
    if (!avatar || !avatar->source || (filename && !path) || al_get_bitmap_width(image) < PELLO_AVATAR_FACES) {
        al_destroy_bitmap(image);
        pello_destroy_avatar(avatar);
        if (path)
            al_destroy_path(path);
        return nullptr;
    }
    avatar->source->bitmaps->bitmap[0] = image;
    avatar->source->bitmaps->count = 1;
    pello_build_avatar_from_source(avatar);
    if (path) {
        load_tags(avatar, path);
        al_destroy_path(path);
    }
    return avatar;
}

PELLO_AVATAR *pello_create_blank_avatar(void)
{
    PELLO_AVATAR *avatar = allocate_avatar();
    if (!avatar)
        return nullptr;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        QVF_ANIMATION *face = qvf_create_animation();
        avatar->face[i] = face;
        if (!face)
            continue;
        ALLEGRO_BITMAP *bitmap = al_create_bitmap(PELLO_AVATAR_FACE_WIDTH, PELLO_AVATAR_FACE_HEIGHT);
        if (!bitmap)
            continue;
        al_set_target_bitmap(bitmap);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        face->bitmaps->bitmap[face->bitmaps->count++] = bitmap;
        qvf_animation_add_frame(face, 0, 0, 0, 0, -1, -1, 0, 1, 0);
    }
    al_restore_state(&state);
    return avatar;
}

namespace {

// The image format Allegro is to write for a file name: that of its
// extension, except that a ".pda" avatar (or a name without an extension)
// is a PNG.
std::string image_format(const char *filename)
{
    const char *dot = strrchr(filename, '.');
    const char *slash = strrchr(filename, '/');
    if (!dot || (slash && dot < slash) || dot[1] == '\0' || strcasecmp(dot, ".pda") == 0)
        return ".png";
    return dot;
}

}  // namespace

namespace {

// The file beside `filename` with another extension.
std::string beside(const char *filename, const char *extension)
{
    ALLEGRO_PATH *path = al_create_path(filename);
    if (!path)
        return std::string();
    al_set_path_extension(path, extension);
    std::string name = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
    al_destroy_path(path);
    return name;
}

bool save_avatar_files(const PELLO_AVATAR *avatar, const char *filename, bool with_preview)
{
    if (!avatar || !filename)
        return false;
    ALLEGRO_BITMAP *first = pello_avatar_first_face_bitmap(avatar);
    if (!first)
        return false;
    int w = al_get_bitmap_width(first);
    int h = al_get_bitmap_height(first);
    ALLEGRO_BITMAP *image = al_create_bitmap(PELLO_AVATAR_FACES * w, h);
    if (!image)
        return false;

    // The faces are copied, not blended: every pixel keeps its four bytes,
    // half-transparent ones included, however often the avatar is saved and
    // loaded again (the undo history does so at every step).
    ALLEGRO_STATE state;
    app_begin_paint(&state, image);
    al_clear_to_color(app_transparent());
    app_blend_copy();
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(avatar, i);
        if (face)
            al_draw_bitmap(face, static_cast<float>(i * w), 0, 0);
    }
    app_end_paint(&state);

    // Every file is written beside its target first, and they are renamed
    // into place one after the other only when all were written, so a
    // failed save leaves the previous avatar whole and a save cut short
    // leaves no picture without its tags and preview.
    PELLO_FILE_REPLACEMENT image_file, tag_file, preview_file;
    bool ok = pello_replace_begin(&image_file, filename);
    ok = ok && al_save_bitmap_f(image_file.file, image_format(filename).c_str(), image);
    ok = pello_replace_close(&image_file) && ok;
    al_destroy_bitmap(image);

    ALLEGRO_CONFIG *config = ok ? pello_create_tag_config(avatar) : nullptr;
    ok = ok && config;
    if (ok) {
        ok = pello_replace_begin(&tag_file, beside(filename, ".ini").c_str());
        ok = ok && al_save_config_file_f(tag_file.file, config);
        ok = pello_replace_close(&tag_file) && ok;
    }
    if (config)
        al_destroy_config(config);

    if (ok && with_preview) {
        ok = avatar->face[0] && pello_replace_begin(&preview_file, beside(filename, ".qva").c_str());
        ok = ok && qvf_save_animation_f(avatar->face[0], preview_file.file);
        ok = pello_replace_close(&preview_file) && ok;
    }

    ok = ok && pello_replace_commit(&image_file);
    ok = ok && pello_replace_commit(&tag_file);
    ok = ok && (!with_preview || pello_replace_commit(&preview_file));
    pello_replace_discard(&image_file);
    pello_replace_discard(&tag_file);
    pello_replace_discard(&preview_file);
    return ok;
}

}  // namespace

bool pello_save_avatar(const PELLO_AVATAR *avatar, const char *filename)
{
    return save_avatar_files(avatar, filename, false);
}

bool pello_save_avatar_with_preview(const PELLO_AVATAR *avatar, const char *filename)
{
    if (!save_avatar_files(avatar, filename, true))
        return false;
    // Temporary files of saves that were cut short by a kill or a crash.
    for (const std::string &file : {std::string(filename), beside(filename, ".ini"), beside(filename, ".qva")})
        pello_replace_remove_leftovers(file.c_str());
    return true;
}

void pello_destroy_avatar(PELLO_AVATAR *avatar)
{
    if (!avatar)
        return;
    for (int i = 0; i < PELLO_AVATAR_FACES; i++) {
        if (avatar->face[i])
            qvf_destroy_animation(avatar->face[i]);
    }
    if (avatar->source)
        qvf_destroy_animation(avatar->source);
    al_free(avatar);
}
