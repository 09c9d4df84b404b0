// The animation file (extension ".qva"), also embedded in other files: the
// magic "OCDAS", six zero bytes, a revision byte, the bitmaps as counted PNG
// records (bare PNG streams in revision 0), the frames and the animation
// flags, little-endian, with floats written as text.
#pragma once

#include "qvf/animation.h"

#define QVF_ANIMATION_REVISION 1

// Reads an animation at the file's position; `filename` is recorded as the
// source of every bitmap, so the resource manager can load it again.
QVF_ANIMATION *qvf_load_animation_f(ALLEGRO_FILE *file, const char *filename);
QVF_ANIMATION *qvf_load_animation(const char *filename);

bool qvf_save_animation_f(const QVF_ANIMATION *animation, ALLEGRO_FILE *file);
bool qvf_save_animation(const QVF_ANIMATION *animation, const char *filename);
