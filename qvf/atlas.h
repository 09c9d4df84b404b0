// Texture atlases: many small bitmaps packed as sub-bitmaps of one large
// bitmap, row by row, each in a cell with a one-pixel border. An atlas
// remembers the variables whose bitmaps live on it, so it can be rebuilt after
// the display's textures were lost and the resource manager loaded them again.
#pragma once

#include <allegro5/allegro.h>

#define QVF_MAX_ATLASES 32
#define QVF_ATLAS_MAX_BITMAPS 1024

// Placement flags: a tile's border repeats its edge pixels, so filtered
// drawing near its edges samples only its own colours; a sprite's border is
// transparent.
#define QVF_ATLAS_TILE 0
#define QVF_ATLAS_SPRITE 1

struct QVF_ATLAS {
    ALLEGRO_BITMAP *bitmap;
    int x, y;
    int width, height;
    int line_height;
    ALLEGRO_BITMAP **bitmap_ref[QVF_ATLAS_MAX_BITMAPS];
    int bitmap_flags[QVF_ATLAS_MAX_BITMAPS];
    int bitmaps;
};

extern QVF_ATLAS *qvf_atlas[QVF_MAX_ATLASES];
extern int qvf_atlases;

QVF_ATLAS *qvf_create_atlas(int width, int height);
void qvf_destroy_atlas(QVF_ATLAS *atlas);

// Moves a copy of *bitmap onto the atlas and replaces *bitmap by it. With no
// room left it returns true and leaves *bitmap a separate bitmap.
bool qvf_add_bitmap_to_atlas(QVF_ATLAS *atlas, ALLEGRO_BITMAP **bitmap, int flags);

// Places a copy of *bitmap; its sub-bitmap, or null when there is no room.
ALLEGRO_BITMAP *qvf_put_bitmap_on_atlas(QVF_ATLAS *atlas, ALLEGRO_BITMAP **bitmap, int flags);

void qvf_unload_atlases(void);
bool qvf_rebuild_atlases(void);
