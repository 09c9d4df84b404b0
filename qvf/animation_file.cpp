/*
 * Reads and writes animations as a little-endian binary file. The layout is an 11-byte magic and a
 * revision byte, then a 16-bit bitmap count and the bitmaps, a 16-bit frame count and the frames,
 * and finally the 32-bit animation flags. Loading fills a fresh animation and destroys it on any
 * failed read, so the caller gets either null or a complete animation with its frame list built. A
 * revision newer than the one known gives an empty animation. Saving tries every write it reaches
 * and reports any failure.
 */
#include "qvf/animation_file.h"

#include "qvf/draw.h"
#include "qvf/record.h"
#include "qvf/resource.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Compared against the first 11 header bytes; the 12th byte is the revision.
const unsigned char magic[11] = {'O', 'C', 'D', 'A', 'S', 0, 0, 0, 0, 0, 0};

// Replaces a memory bitmap by a display bitmap no larger than the display's
// largest texture. With no display there is nothing better to make.
void move_to_display(ALLEGRO_BITMAP **slot)
{
    // Acts only on a memory bitmap while a display is current. If squeezing fails, the original
    // stays in the slot.
    if (!*slot || !(al_get_bitmap_flags(*slot) & ALLEGRO_MEMORY_BITMAP) ||
        !al_get_current_display())
        return;
    ALLEGRO_BITMAP *squeezed = qvf_squeeze_bitmap(*slot, nullptr, nullptr);
    if (!squeezed)
        return;
    al_destroy_bitmap(*slot);
    *slot = squeezed;
}

// A revision-1 bitmap that does not load as it is (too large for a texture,
// say) is read again as a memory bitmap and squeezed.
bool load_bitmap_revision_1(ALLEGRO_FILE *file, const char *filename, ALLEGRO_BITMAP **slot)
{
    // The position is saved so the second attempt rereads the same bytes. A file that cannot tell
    // or seek its position fails instead.
    const int64_t pos = al_ftell(file);
    qvf_load_resource_f(reinterpret_cast<void **>(slot), QVF_RESOURCE_TYPE_BITMAP, file, filename,
                        0, 0);
    if (*slot) {
        move_to_display(slot);
        return true;
    }
    if (pos < 0 || !al_fseek(file, pos, ALLEGRO_SEEK_SET))
        return false;
    ALLEGRO_STATE state;
    // The new-bitmap flags are saved and restored, so the caller's settings do not change.
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    *slot = qvf_load_bitmap_f(file);
    al_restore_state(&state);
    move_to_display(slot);
    return *slot != nullptr;
}

bool read_frame(ALLEGRO_FILE *file, QVF_ANIMATION_FRAME *frame)
{
    int16_t bitmap;
    int32_t ticks, flags;
    if (!qvf_fread_le16(file, &bitmap))
        return false;
    frame->bitmap = bitmap;
    // The order x, y, z, width, height, angle must match the writer in qvf_save_animation_f.
    float *fields[6] = {&frame->x, &frame->y, &frame->z, &frame->width, &frame->height,
                        &frame->angle};
    for (float *f : fields) {
        if (!qvf_fread_float_checked(file, f))
            return false;
    }
    if (!qvf_fread_le32(file, &ticks) || !qvf_fread_le32(file, &flags))
        return false;
    frame->ticks = ticks;
    frame->flags = flags;
    return true;
}

bool read_body(ALLEGRO_FILE *file, const char *filename, int revision, QVF_ANIMATION *animation)
{
    int16_t count;
    // The count is signed, so negative counts and counts over the list's capacity are both
    // rejected.
    if (!qvf_fread_le16(file, &count) || count < 0 || count > QVF_ANIMATION_MAX_BITMAPS)
        return false;
    QVF_ANIMATION_BITMAP_LIST *list = animation->bitmaps;
    for (int i = 0; i < count; i++) {
        ALLEGRO_BITMAP **slot = &list->bitmap[i];
        // count grows before each load, so when a later load fails, the bitmaps already loaded are
        // still counted and get destroyed with the animation.
        list->count = i + 1;
        if (revision == 0) {
            // Revision 0 leaves a bitmap that does not decode as an empty
            // slot.
            qvf_load_resource_f(reinterpret_cast<void **>(slot), QVF_RESOURCE_TYPE_BITMAP, file,
                                filename, 1, 0);
        } else if (!load_bitmap_revision_1(file, filename, slot)) {
            return false;
        }
    }

    if (!qvf_fread_le16(file, &count) || count < 0 || count > QVF_ANIMATION_MAX_FRAMES)
        return false;
    int64_t ticks = 0;
    for (int i = 0; i < count; i++) {
        QVF_ANIMATION_FRAME *frame =
            static_cast<QVF_ANIMATION_FRAME *>(al_calloc(1, sizeof(QVF_ANIMATION_FRAME)));
        if (!frame)
            return false;
        // The frame is stored before it is read, so a failed read still frees it through destroy.
        animation->frame[animation->frame_count++] = frame;
        if (!read_frame(file, frame))
            return false;
        if (frame->ticks > 0)
            ticks += frame->ticks;
        // The running total of positive ticks has the same cap as qvf_animation_add_frame, so the
        // frame list built later holds every entry.
        if (ticks > QVF_ANIMATION_MAX_FRAMES)
            return false;
    }
    int32_t flags;
    if (!qvf_fread_le32(file, &flags))
        return false;
    // A loaded animation always owns the bitmaps it read.
    animation->flags = flags & ~QVF_ANIMATION_SHARED_BITMAPS;
    return true;
}

} // namespace

QVF_ANIMATION *qvf_load_animation_f(ALLEGRO_FILE *file, const char *filename)
{
    if (!file)
        return nullptr;
    unsigned char header[12];
    if (al_fread(file, header, sizeof(header)) != sizeof(header) ||
        memcmp(header, magic, sizeof(magic)) != 0)
        return nullptr;
    // The revision byte is read as signed, so 0xFF gives -1 and is rejected.
    const int revision = static_cast<signed char>(header[11]);
    if (revision < 0)
        return nullptr;
    QVF_ANIMATION *animation = qvf_create_animation();
    if (!animation)
        return nullptr;
    // For a newer revision, the body is not read and an empty animation is returned.
    if (revision > QVF_ANIMATION_REVISION)
        return animation;
    if (!read_body(file, filename, revision, animation)) {
        qvf_destroy_animation(animation);
        return nullptr;
    }
    // Frames are read straight into the table, so the frame list must be built here.
    qvf_animation_build_frame_list(animation);
    return animation;
}

QVF_ANIMATION *qvf_load_animation(const char *filename)
{
    if (!filename)
        return nullptr;
    ALLEGRO_FILE *file = al_fopen(filename, "rb");
    if (!file)
        return nullptr;
    QVF_ANIMATION *animation = qvf_load_animation_f(file, filename);
    al_fclose(file);
    return animation;
}

bool qvf_save_animation_f(const QVF_ANIMATION *animation, ALLEGRO_FILE *file)
{
    if (!animation || !file)
        return false;
    bool ok = al_fwrite(file, magic, sizeof(magic)) == sizeof(magic) &&
              al_fputc(file, QVF_ANIMATION_REVISION) != EOF;
    const QVF_ANIMATION_BITMAP_LIST *list = animation->bitmaps;
    // Each count is masked to 16 bits. A failed bitmap save prints a message and returns at once,
    // while other write failures only clear ok.
    ok = ok && al_fwrite16le(file, static_cast<int16_t>(list->count & 0xffff)) == 2;
    for (int i = 0; i < list->count; i++) {
        if (!qvf_save_bitmap_f(file, list->bitmap[i])) {
            printf("failed to save bitmap\n");
            return false;
        }
    }
    // The write comes before `&& ok`, so it still runs after an earlier failure.
    ok = al_fwrite16le(file, static_cast<int16_t>(animation->frame_count & 0xffff)) == 2 && ok;
    for (int i = 0; i < animation->frame_count; i++) {
        const QVF_ANIMATION_FRAME *f = animation->frame[i];
        ok = al_fwrite16le(file, static_cast<int16_t>(f->bitmap & 0xffff)) == 2 && ok;
        const float fields[6] = {f->x, f->y, f->z, f->width, f->height, f->angle};
        for (float v : fields)
            ok = qvf_fwrite_float(file, v) && ok;
        ok = al_fwrite32le(file, f->ticks) == 4 && ok;
        ok = al_fwrite32le(file, f->flags) == 4 && ok;
    }
    ok = al_fwrite32le(file, animation->flags) == 4 && ok;
    return ok;
}

bool qvf_save_animation(const QVF_ANIMATION *animation, const char *filename)
{
    if (!animation || !filename)
        return false;
    ALLEGRO_FILE *file = al_fopen(filename, "wb");
    if (!file)
        return false;
    bool ok = qvf_save_animation_f(animation, file);
    // A failure at close counts as a failed save.
    if (!al_fclose(file))
        ok = false;
    return ok;
}
