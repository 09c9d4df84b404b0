/*
 * Packs bitmaps into cells of large shared bitmaps and keeps each atlas in a global table.
 * qvf_add_bitmap_to_atlas copies a caller's bitmap into the next cell through
 * qvf_put_bitmap_on_atlas, swaps the caller's variable to the resulting sub-bitmap and records
 * that variable's address. The atlas bitmaps are made without texture preservation.
 * qvf_unload_atlases drops their pixels and empties those variables, and once the variables hold
 * whole bitmaps again, qvf_rebuild_atlases packs them anew in recorded order.
 */
#include "qvf/atlas.h"

QVF_ATLAS *qvf_atlas[QVF_MAX_ATLASES];
int qvf_atlases = 0;

namespace {

// Linear filtering and no texture preservation apply to the atlas alone, because the caller's
// new-bitmap format and flags are put back. The ONE/ZERO clear writes transparent pixels outright,
// so cell borders start transparent.
ALLEGRO_BITMAP *create_atlas_bitmap(int width, int height)
{
    int format = al_get_new_bitmap_format();
    int flags = al_get_new_bitmap_flags();
    al_set_new_bitmap_flags(ALLEGRO_NO_PRESERVE_TEXTURE | ALLEGRO_MIN_LINEAR | ALLEGRO_MAG_LINEAR);
    ALLEGRO_BITMAP *bitmap = al_create_bitmap(width, height);
    al_set_new_bitmap_format(format);
    al_set_new_bitmap_flags(flags);
    if (!bitmap)
        return nullptr;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
    al_set_target_bitmap(bitmap);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_clear_to_color(al_map_rgba_f(0, 0, 0, 0));
    al_restore_state(&state);
    return bitmap;
}

bool is_on(ALLEGRO_BITMAP *bitmap, ALLEGRO_BITMAP *atlas_bitmap)
{
    // A variable that no longer holds a sub-bitmap of this atlas fails the test.
    return bitmap && atlas_bitmap && al_get_parent_bitmap(bitmap) == atlas_bitmap;
}

} // namespace

QVF_ATLAS *qvf_create_atlas(int width, int height)
{
    if (qvf_atlases >= QVF_MAX_ATLASES)
        return nullptr;
    QVF_ATLAS *atlas = static_cast<QVF_ATLAS *>(al_calloc(1, sizeof(QVF_ATLAS)));
    if (!atlas)
        return nullptr;
    atlas->bitmap = create_atlas_bitmap(width, height);
    if (!atlas->bitmap) {
        al_free(atlas);
        return nullptr;
    }
    // Cells start one pixel in from the corner; line_height is the tallest cell placed since the
    // last fill began.
    atlas->x = 1;
    atlas->y = 1;
    atlas->width = width;
    atlas->height = height;
    atlas->line_height = 0;
    qvf_atlas[qvf_atlases++] = atlas;
    return atlas;
}

void qvf_destroy_atlas(QVF_ATLAS *atlas)
{
    if (!atlas)
        return;
    al_destroy_bitmap(atlas->bitmap);
    for (int i = 0; i < qvf_atlases; i++) {
        if (qvf_atlas[i] == atlas) {
            for (int j = i; j < qvf_atlases - 1; j++)
                qvf_atlas[j] = qvf_atlas[j + 1];
            qvf_atlases--;
            qvf_atlas[qvf_atlases] = nullptr;
            break;
        }
    }
    al_free(atlas);
}

ALLEGRO_BITMAP *qvf_put_bitmap_on_atlas(QVF_ATLAS *atlas, ALLEGRO_BITMAP **bitmap, int flags)
{
    if (!atlas || !atlas->bitmap || !bitmap || !*bitmap)
        return nullptr;
    ALLEGRO_BITMAP *b = *bitmap;
    int w = al_get_bitmap_width(b);
    int h = al_get_bitmap_height(b);
    int aw = al_get_bitmap_width(atlas->bitmap);
    int ah = al_get_bitmap_height(atlas->bitmap);
    if (atlas->y >= ah)
        return nullptr;

    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER |
                               ALLEGRO_STATE_TRANSFORM);
    al_set_target_bitmap(atlas->bitmap);
    // The copy blender and identity transform put source pixels, alpha included, at exact atlas
    // coordinates whatever blender and transform the caller had set.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);

    // Each cell is w + 2 by h + 2. With a 256-wide atlas, x = 230 and w = 30 give 262 >= 256, so
    // the row wraps to x = 1 and y drops by line_height; the height is checked only after a wrap.
    if (atlas->x + w + 2 >= aw) {
        atlas->x = 1;
        atlas->y += atlas->line_height;
        if (atlas->y + h + 2 >= ah) {
            al_restore_state(&state);
            return nullptr;
        }
    }
    float x = static_cast<float>(atlas->x);
    float y = static_cast<float>(atlas->y);
    if (flags == QVF_ATLAS_TILE) {
        // The eight neighbours first, so the border repeats the edge pixels,
        // then the bitmap itself in the middle of its cell.
        static const float offsets[9][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 0},
                                            {1, 2}, {0, 1}, {2, 1}, {1, 1}};
        for (const auto &o : offsets)
            al_draw_bitmap(b, x + o[0], y + o[1], 0);
    } else if (flags == QVF_ATLAS_SPRITE) {
        al_draw_bitmap(b, x + 1, y + 1, 0);
    }
    // The returned sub-bitmap covers only the inner w by h pixels; the border stays outside it.
    ALLEGRO_BITMAP *sub = al_create_sub_bitmap(atlas->bitmap, atlas->x + 1, atlas->y + 1, w, h);
    atlas->x += w + 2;
    if (h + 2 > atlas->line_height)
        atlas->line_height = h + 2;
    al_restore_state(&state);
    return sub;
}

bool qvf_add_bitmap_to_atlas(QVF_ATLAS *atlas, ALLEGRO_BITMAP **bitmap, int flags)
{
    // False only for null arguments, so a true result does not show whether the bitmap was packed.
    if (!atlas || !bitmap || !*bitmap)
        return false;
    // A full table is treated like a full atlas: the bitmap stays separate.
    if (atlas->bitmaps >= QVF_ATLAS_MAX_BITMAPS)
        return true;
    ALLEGRO_BITMAP *sub = qvf_put_bitmap_on_atlas(atlas, bitmap, flags);
    if (!sub)
        return true;
    // The caller's variable now owns the sub-bitmap and its address is stored, so the variable
    // must stay valid while registered: unload and rebuild write through it.
    al_destroy_bitmap(*bitmap);
    *bitmap = sub;
    atlas->bitmap_ref[atlas->bitmaps] = bitmap;
    atlas->bitmap_flags[atlas->bitmaps] = flags;
    atlas->bitmaps++;
    return true;
}

void qvf_unload_atlases(void)
{
    for (int i = 0; i < qvf_atlases; i++) {
        QVF_ATLAS *atlas = qvf_atlas[i];
        if (!atlas->bitmap)
            continue;
        // A sub-bitmap is useless once its atlas is gone; the variables that
        // hold one are emptied rather than left pointing at lost pixels. The
        // resource manager loads the registered ones again whole.
        for (int j = 0; j < atlas->bitmaps; j++) {
            ALLEGRO_BITMAP **ref = atlas->bitmap_ref[j];
            if (is_on(*ref, atlas->bitmap)) {
                al_destroy_bitmap(*ref);
                *ref = nullptr;
            }
        }
        al_destroy_bitmap(atlas->bitmap);
        atlas->bitmap = nullptr;
    }
}

bool qvf_rebuild_atlases(void)
{
    for (int i = 0; i < qvf_atlases; i++) {
        QVF_ATLAS *atlas = qvf_atlas[i];
        if (atlas->bitmap) {
            // Still there (never unloaded): its sub-bitmaps are valid.
            continue;
        }
        atlas->bitmap = create_atlas_bitmap(atlas->width, atlas->height);
        if (!atlas->bitmap)
            return false;
        // Packing restarts from the corner in recorded order with each entry's own flags, so
        // bitmaps of unchanged size land in their former cells.
        atlas->x = 1;
        atlas->y = 1;
        atlas->line_height = 0;
        for (int j = 0; j < atlas->bitmaps; j++) {
            ALLEGRO_BITMAP **ref = atlas->bitmap_ref[j];
            ALLEGRO_BITMAP *sub = qvf_put_bitmap_on_atlas(atlas, ref, atlas->bitmap_flags[j]);
            // A null variable, or one that finds no room, is left as it is and stays registered.
            if (sub) {
                al_destroy_bitmap(*ref);
                *ref = sub;
            }
        }
    }
    return true;
}
