/*
 * Keeps an animation as a heap list of bitmaps and a table of heap-allocated frames, plus a frame
 * list that repeats each frame's index once per tick, so looking up a tick is one array index.
 * Adding or deleting a frame rebuilds that list. Adding a frame refuses any frame that would push
 * the total of positive ticks past the list's capacity. A bitmap list marked shared belongs to
 * another animation and is never freed here. Bitmaps the resource manager knows are destroyed or
 * cloned through it, and its records follow slots that move.
 */
#include "qvf/animation.h"

#include "qvf/atlas.h"
#include "qvf/resource.h"

#include <cstdint>

namespace {

int64_t frame_list_need(const QVF_ANIMATION *animation)
{
    // The sum of positive tick counts is how many entries the frame list needs; frames with zero
    // or negative ticks add none. int64_t keeps the sum from overflowing.
    int64_t total = 0;
    for (int i = 0; i < animation->frame_count; i++) {
        if (animation->frame[i]->ticks > 0)
            total += animation->frame[i]->ticks;
    }
    return total;
}

} // namespace

QVF_ANIMATION *qvf_create_animation(void)
{
    // The blocks are zeroed, so counts start at 0 and slots at null. The bitmap list is a separate
    // block so two animations can point at one list.
    QVF_ANIMATION *animation = static_cast<QVF_ANIMATION *>(al_calloc(1, sizeof(QVF_ANIMATION)));
    if (!animation)
        return nullptr;
    animation->bitmaps =
        static_cast<QVF_ANIMATION_BITMAP_LIST *>(al_calloc(1, sizeof(QVF_ANIMATION_BITMAP_LIST)));
    if (!animation->bitmaps) {
        al_free(animation);
        return nullptr;
    }
    return animation;
}

void qvf_animation_destroy_bitmap(ALLEGRO_BITMAP *bitmap)
{
    // When qvf_destroy_resource returns false, the bitmap is destroyed directly; null is skipped.
    if (bitmap && !qvf_destroy_resource(bitmap))
        al_destroy_bitmap(bitmap);
}

void qvf_destroy_animation(QVF_ANIMATION *animation)
{
    if (!animation)
        return;
    // Frames are always owned. The bitmap list and its bitmaps are freed only when the list is not
    // shared.
    for (int i = 0; i < animation->frame_count; i++)
        al_free(animation->frame[i]);
    if (!(animation->flags & QVF_ANIMATION_SHARED_BITMAPS) && animation->bitmaps) {
        for (int i = 0; i < animation->bitmaps->count; i++)
            qvf_animation_destroy_bitmap(animation->bitmaps->bitmap[i]);
        al_free(animation->bitmaps);
    }
    al_free(animation);
}

bool qvf_animation_add_bitmap(QVF_ANIMATION *animation, ALLEGRO_BITMAP *bitmap)
{
    QVF_ANIMATION_BITMAP_LIST *list = animation->bitmaps;
    // A full list returns false, and the caller keeps the bitmap.
    if (list->count >= QVF_ANIMATION_MAX_BITMAPS)
        return false;
    list->bitmap[list->count++] = bitmap;
    return true;
}

bool qvf_animation_delete_bitmap(QVF_ANIMATION *animation, int index)
{
    QVF_ANIMATION_BITMAP_LIST *list = animation->bitmaps;
    if (index < 0 || index >= list->count)
        return false;
    qvf_animation_destroy_bitmap(list->bitmap[index]);
    // The later bitmaps move down, and the resource manager's records move
    // with them, so a reload puts every bitmap back into its new slot.
    for (int j = index + 1; j < list->count; j++) {
        list->bitmap[j - 1] = list->bitmap[j];
        qvf_move_resource_target(reinterpret_cast<void **>(&list->bitmap[j]),
                                 reinterpret_cast<void **>(&list->bitmap[j - 1]));
    }
    // The freed last slot is nulled so no stale pointer stays past `count`.
    list->count--;
    list->bitmap[list->count] = nullptr;
    return true;
}

bool qvf_animation_add_frame(QVF_ANIMATION *animation, int bitmap, float x, float y, float z,
                             float width, float height, float angle, int ticks, int flags)
{
    // Two limits apply: a free slot in the frame table, and room in the frame list for the new
    // ticks; e.g. 1000 ticks already and 30 more gives 1030 > 1024, so false. A frame with zero or
    // negative ticks skips the second check and adds no list entries.
    if (animation->frame_count >= QVF_ANIMATION_MAX_FRAMES)
        return false;
    if (ticks > 0 && frame_list_need(animation) + ticks > QVF_ANIMATION_MAX_FRAMES)
        return false;
    QVF_ANIMATION_FRAME *frame =
        static_cast<QVF_ANIMATION_FRAME *>(al_calloc(1, sizeof(QVF_ANIMATION_FRAME)));
    if (!frame)
        return false;
    ALLEGRO_BITMAP *b = nullptr;
    // A bitmap index outside the list leaves b null, so a negative width or height becomes 0, but
    // the frame still keeps that index.
    if (bitmap >= 0 && bitmap < animation->bitmaps->count)
        b = animation->bitmaps->bitmap[bitmap];
    if (width < 0)
        width = b ? static_cast<float>(al_get_bitmap_width(b)) : 0.0f;
    if (height < 0)
        height = b ? static_cast<float>(al_get_bitmap_height(b)) : 0.0f;
    frame->bitmap = bitmap;
    frame->x = x;
    frame->y = y;
    frame->z = z;
    frame->width = width;
    frame->height = height;
    frame->angle = angle;
    frame->ticks = ticks;
    frame->flags = flags;
    animation->frame[animation->frame_count++] = frame;
    return qvf_animation_build_frame_list(animation);
}

bool qvf_animation_delete_frame(QVF_ANIMATION *animation, int index)
{
    if (index < 0 || index >= animation->frame_count)
        return false;
    al_free(animation->frame[index]);
    // Shifting down keeps the remaining frames in order.
    for (int i = index; i < animation->frame_count - 1; i++)
        animation->frame[i] = animation->frame[i + 1];
    animation->frame_count--;
    animation->frame[animation->frame_count] = nullptr;
    return qvf_animation_build_frame_list(animation);
}

bool qvf_animation_build_frame_list(QVF_ANIMATION *animation)
{
    // Each frame index is repeated `ticks` times; e.g. ticks 2, 0, 3 give [0, 0, 2, 2, 2]. Filling
    // stops at the capacity, and the function returns true in every case.
    animation->frame_list_length = 0;
    for (int i = 0; i < animation->frame_count; i++) {
        for (int t = 0; t < animation->frame[i]->ticks; t++) {
            if (animation->frame_list_length >= QVF_ANIMATION_MAX_FRAMES)
                return true;
            animation->frame_list[animation->frame_list_length++] = i;
        }
    }
    return true;
}

QVF_ANIMATION_FRAME *qvf_animation_get_frame(const QVF_ANIMATION *animation, int tick)
{
    const int length = animation->frame_list_length;
    if (animation->frame_count <= 0 || length <= 0)
        return nullptr;
    if (tick < 0)
        tick = 0;
    int entry;
    // A tick past the end either holds on the last entry (play once) or wraps around; e.g. length
    // 5 and tick 7 give entry 2. A negative tick counts as 0.
    if (tick >= length && (animation->flags & QVF_ANIMATION_PLAY_ONCE))
        entry = length - 1;
    else
        entry = tick % length;
    const int index = animation->frame_list[entry];
    // List entries are checked against the current frame count before the frame table is used.
    if (index < 0 || index >= animation->frame_count)
        return nullptr;
    return animation->frame[index];
}

ALLEGRO_BITMAP *qvf_animation_get_bitmap(const QVF_ANIMATION *animation, int tick)
{
    const QVF_ANIMATION_FRAME *frame = qvf_animation_get_frame(animation, tick);
    if (!frame || frame->bitmap < 0 || frame->bitmap >= animation->bitmaps->count)
        return nullptr;
    return animation->bitmaps->bitmap[frame->bitmap];
}

QVF_ANIMATION *qvf_clone_animation(const QVF_ANIMATION *animation)
{
    QVF_ANIMATION *clone = qvf_create_animation();
    if (!clone)
        return nullptr;
    if (animation->flags & QVF_ANIMATION_SHARED_BITMAPS) {
        al_free(clone->bitmaps);
        // The clone points at the same list struct instead of copying it.
        clone->bitmaps = animation->bitmaps;
        // Set now, so a failure below does not destroy the shared list.
        clone->flags = QVF_ANIMATION_SHARED_BITMAPS;
    } else {
        const QVF_ANIMATION_BITMAP_LIST *from = animation->bitmaps;
        for (int i = 0; i < from->count; i++) {
            ALLEGRO_BITMAP *b = from->bitmap[i];
            // The slot is filled in place, so the resource manager records the clone's own slot. A
            // null bitmap leaves the zeroed slot null.
            void **slot = reinterpret_cast<void **>(&clone->bitmaps->bitmap[i]);
            // Loaded bitmaps are loaded again from their source; others (made
            // by the program) are copied.
            if (qvf_find_resource(b) >= 0)
                qvf_clone_resource(slot, b);
            else if (b)
                *slot = al_clone_bitmap(b);
        }
        // count is set after the loop, so the slots are filled before they count as part of the
        // list.
        clone->bitmaps->count = from->count;
    }
    for (int i = 0; i < animation->frame_count; i++) {
        const QVF_ANIMATION_FRAME *f = animation->frame[i];
        // Frames are re-added rather than copied, so the clone gets its own frame blocks and a
        // rebuilt frame list. While shared, the flag set above keeps destroy from freeing the
        // list.
        if (!qvf_animation_add_frame(clone, f->bitmap, f->x, f->y, f->z, f->width, f->height,
                                     f->angle, f->ticks, f->flags)) {
            qvf_destroy_animation(clone);
            return nullptr;
        }
    }
    // Flags are copied only after every frame is in, so a failure above destroys an unshared clone
    // with its flags still 0 and frees its copies.
    clone->flags = animation->flags;
    return clone;
}

QVF_ANIMATION *qvf_load_animation_from_bitmap(const char *filename)
{
    QVF_ANIMATION *animation = qvf_create_animation();
    if (!animation)
        return nullptr;
    void **slot = reinterpret_cast<void **>(&animation->bitmaps->bitmap[0]);
    // count stays 0 until the load succeeds, so a failed load leaves nothing for destroy to
    // release.
    if (!qvf_load_resource(slot, 0, filename, 0, 0, 0)) {
        qvf_destroy_animation(animation);
        return nullptr;
    }
    animation->bitmaps->count = 1;
    ALLEGRO_BITMAP *b = animation->bitmaps->bitmap[0];
    // One frame covers the whole bitmap for one tick.
    if (!qvf_animation_add_frame(animation, 0, 0, 0, 0, static_cast<float>(al_get_bitmap_width(b)),
                                 static_cast<float>(al_get_bitmap_height(b)), 0, 1, 0)) {
        qvf_destroy_animation(animation);
        return nullptr;
    }
    return animation;
}

bool qvf_add_animation_to_atlas(QVF_ATLAS *atlas, QVF_ANIMATION *animation, int flags)
{
    bool ok = true;
    for (int i = 0; i < animation->bitmaps->count; i++) {
        // Every bitmap is tried even after a failure. The slot's address is passed, so the atlas
        // call gets the slot and not only the bitmap.
        if (!qvf_add_bitmap_to_atlas(atlas, &animation->bitmaps->bitmap[i], flags))
            ok = false;
    }
    return ok;
}
