// Animations: a list of bitmaps and a list of frames, each frame placing one
// of the bitmaps at an offset, size and depth for a number of logic ticks. An
// animation is drawn at a tick count; a still picture is one bitmap shown by
// one frame of one tick.
#pragma once

#include <allegro5/allegro.h>

struct QVF_ATLAS;

#define QVF_ANIMATION_MAX_BITMAPS 256
#define QVF_ANIMATION_MAX_FRAMES 1024

// Animation flags.
#define QVF_ANIMATION_PLAY_ONCE 1
#define QVF_ANIMATION_SHARED_BITMAPS 2

// Frame flags: drawn mirrored left to right, top to bottom (the values of
// ALLEGRO_FLIP_HORIZONTAL and ALLEGRO_FLIP_VERTICAL).
#define QVF_ANIMATION_FLIP_H 1
#define QVF_ANIMATION_FLIP_V 2

struct QVF_ANIMATION_BITMAP_LIST {
    ALLEGRO_BITMAP *bitmap[QVF_ANIMATION_MAX_BITMAPS];
    int count;
};

struct QVF_ANIMATION_FRAME {
    int bitmap;
    float x, y, z;
    float width, height;
    float angle;
    int ticks;
    int flags;
};

struct QVF_ANIMATION {
    QVF_ANIMATION_BITMAP_LIST *bitmaps;
    QVF_ANIMATION_FRAME *frame[QVF_ANIMATION_MAX_FRAMES];
    int frame_count;
    int frame_list[QVF_ANIMATION_MAX_FRAMES];
    int frame_list_length;
    int flags;
};

QVF_ANIMATION *qvf_create_animation(void);
void qvf_destroy_animation(QVF_ANIMATION *animation);

// Destroys a bitmap the way animations do: through the resource manager when
// it knows the bitmap, directly otherwise.
void qvf_animation_destroy_bitmap(ALLEGRO_BITMAP *bitmap);

// Appends the bitmap (the animation takes it over); false, and nothing taken
// over, when the list is full.
bool qvf_animation_add_bitmap(QVF_ANIMATION *animation, ALLEGRO_BITMAP *bitmap);
bool qvf_animation_delete_bitmap(QVF_ANIMATION *animation, int index);

// Appends a frame; a negative width or height takes the bitmap's. False, and
// nothing changed, when the frame cannot be allocated or would overfill the
// frame table or the frame list.
bool qvf_animation_add_frame(QVF_ANIMATION *animation, int bitmap, float x, float y, float z,
                             float width, float height, float angle, int ticks, int flags);
bool qvf_animation_delete_frame(QVF_ANIMATION *animation, int index);
bool qvf_animation_build_frame_list(QVF_ANIMATION *animation);

QVF_ANIMATION *qvf_clone_animation(const QVF_ANIMATION *animation);
QVF_ANIMATION *qvf_load_animation_from_bitmap(const char *filename);
bool qvf_add_animation_to_atlas(QVF_ATLAS *atlas, QVF_ANIMATION *animation, int flags);

// The frame shown at `tick`; null when there is none to show (no frames, or
// no frame with a positive tick count).
QVF_ANIMATION_FRAME *qvf_animation_get_frame(const QVF_ANIMATION *animation, int tick);
// Its bitmap; null when there is none or the frame names a bitmap past the
// end of the list.
ALLEGRO_BITMAP *qvf_animation_get_bitmap(const QVF_ANIMATION *animation, int tick);

void qvf_draw_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick, float x, float y,
                        float z, int flags);
void qvf_draw_scaled_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick, float x,
                               float y, float z, float scale, int flags);
void qvf_draw_rotated_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick, float cx,
                                float cy, float x, float y, float z, float angle, int flags);
void qvf_draw_rotated_scaled_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick,
                                       float cx, float cy, float x, float y, float z, float angle,
                                       float scale, int flags);
void qvf_draw_scaled_rotated_animation_region(QVF_ANIMATION *animation, float sx0, float sy0,
                                              float sw, float sh, ALLEGRO_COLOR color, int tick,
                                              float cx, float cy, float x, float y, float z,
                                              float scale, float angle, int flags);
