// The avatar: four equally wide faces (Normal, Happy, Pain, Upset) and three
// text tags. On disk it is one image holding the faces side by side plus a tag
// file of the same name with the extension ".ini".
#pragma once

#include <allegro5/allegro.h>

struct QVF_ANIMATION;

#define PELLO_AVATAR_FACES 4
#define PELLO_AVATAR_FACE_WIDTH 64
#define PELLO_AVATAR_FACE_HEIGHT 58
// Largest face side an avatar image may imply; images are refused before
// decoding when wider than four such faces or taller than one.
#define PELLO_AVATAR_MAX_FACE_SIDE 16384
#define PELLO_AVATAR_NAME_SIZE 256
#define PELLO_AVATAR_AUTHOR_SIZE 256
#define PELLO_AVATAR_COMMENT_SIZE 1024

struct PELLO_AVATAR {
    // A loaded avatar's whole image (its bitmap 0); null for a blank avatar.
    QVF_ANIMATION *source;
    // One animation of one bitmap and one frame per face; for a loaded avatar
    // each bitmap is a sub-bitmap of the source image, so drawing on a face
    // changes the image. An entry is null only if creating it failed.
    QVF_ANIMATION *face[PELLO_AVATAR_FACES];
    char name[PELLO_AVATAR_NAME_SIZE];
    char author[PELLO_AVATAR_AUTHOR_SIZE];
    char comment[PELLO_AVATAR_COMMENT_SIZE];
};

// Loads an avatar image (".pcx" in any case through the PCX resource type,
// anything else through the bitmap type) and its tag file. `file_interface`,
// when given, is the current file interface during the call. The image is
// kept out of the resource manager's reloading, so edits to the faces are not
// thrown away when the display's textures are reloaded. Null when the image
// does not load, is narrower than four pixels, or states a size past
// PELLO_AVATAR_MAX_FACE_SIDE or QVF_RECORD_MAX_PIXELS.
PELLO_AVATAR *pello_load_avatar(const char *filename, const ALLEGRO_FILE_INTERFACE *file_interface);

// An avatar made around `image` as pello_load_avatar makes one around the
// image it loads: the faces are sub-bitmaps of it, and the tags are read
// from the ".ini" beside `filename` (none when it is null: empty tags). The
// avatar owns the image from then on;
// on failure (null: out of memory, or narrower than four pixels) the image
// is destroyed.
PELLO_AVATAR *pello_create_avatar_from_image(ALLEGRO_BITMAP *image, const char *filename);

// Four transparent 64 × 58 faces of their own, empty tags.
PELLO_AVATAR *pello_create_blank_avatar(void);

// Writes the faces side by side as one image (format by the extension; PNG
// for ".pda" or no extension) and the tags as the ".ini" beside it. Each file
// is written beside its target and renamed into place once both were
// written, so on failure (false) the previous files are untouched and no
// temporary file stays behind.
bool pello_save_avatar(const PELLO_AVATAR *avatar, const char *filename);

// Saves the avatar as pello_save_avatar does, and the Normal face as the
// preview animation ".qva" beside it: the three files are all written beside
// their targets before the first is renamed into place. Once saved, removes
// the temporary files that earlier saves of these three files left behind
// when they were cut short.
bool pello_save_avatar_with_preview(const PELLO_AVATAR *avatar, const char *filename);

// Creates the four faces as sub-bitmaps of the source image, each a quarter of
// its width (rounded down) and its whole height. True when all four exist.
bool pello_build_avatar_from_source(PELLO_AVATAR *avatar);

// Destroys the faces and builds them again from the source image.
bool pello_rebuild_avatar_from_source(PELLO_AVATAR *avatar);

// Destroys the faces, then the source, then the record. Null is allowed.
void pello_destroy_avatar(PELLO_AVATAR *avatar);

// The face bitmap the editor draws on, or null when the face is missing.
ALLEGRO_BITMAP *pello_avatar_face_bitmap(const PELLO_AVATAR *avatar, int face);

// The bitmap of the first face that exists, whose size every face has; null
// when there is none.
ALLEGRO_BITMAP *pello_avatar_first_face_bitmap(const PELLO_AVATAR *avatar);

// A new tag file (section Tags: name, author, comment) holding the avatar's
// tags, for the caller to save and destroy; null when out of memory.
ALLEGRO_CONFIG *pello_create_tag_config(const PELLO_AVATAR *avatar);
