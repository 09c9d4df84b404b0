// Writing and reading the undo history's snapshots quickly. A snapshot is an
// avatar file like any other (a PNG of the four faces side by side, and its
// tag file) that any PNG reader can load; but only this run reads it, so it
// is written for speed: the faces' pixels are copied as they are, rows are
// never filtered, and the picture data is one deflate stream of runs of equal
// pixels in fixed codes (blocks that would not get smaller are stored).
//
// The reader takes exactly that layout and nothing else: an 8-bit RGBA,
// non-interlaced header, picture data chunks, the end chunk and nothing
// after it, every row unfiltered, every check (chunk checksums, the deflate
// stream's own checksum, sizes) passing. Anything else is refused, and the
// caller loads the file the general way, which reads any PNG or refuses it.
#pragma once

#include <allegro5/allegro.h>

struct PELLO_AVATAR;

// Writes `avatar` to `path` (a PNG) and its tags beside it (the same name
// with ".ini"), as pello_save_avatar lays them out: faces as wide and high as
// the first face, side by side; each face's pixels copied unchanged (a face
// smaller than the first leaves transparent pixels). False when a file could
// not be written.
bool undo_write_snapshot(const PELLO_AVATAR *avatar, const char *path);

// Reads the picture of a snapshot from `file` into a new bitmap (with the
// current new-bitmap settings), or into `reuse` when it has the size, flags
// and format such a bitmap would have. Null, having read no more than the
// file holds and allocated nothing beyond what its checked header states,
// when the bytes are not exactly the layout undo_write_snapshot writes or
// are damaged; `reuse` then stays the caller's, its pixels undefined. The
// image is at most four faces of PELLO_AVATAR_MAX_FACE_SIDE wide, one high,
// and QVF_RECORD_MAX_PIXELS in all.
ALLEGRO_BITMAP *undo_read_snapshot_image_f(ALLEGRO_FILE *file, ALLEGRO_BITMAP *reuse);

// Loads the snapshot `path` with its tags as pello_load_avatar would, through
// undo_read_snapshot_image_f (reusing the image undo_keep_spare_image kept,
// when it fits); null when that reader refuses the file.
PELLO_AVATAR *undo_read_snapshot(const char *path);

// Keeps the image of `avatar` (when it has one of its own) for the next
// snapshot read to reuse, and destroys the avatar. A large picture's memory
// costs far more to get from the system than to fill, and an undo step
// would otherwise get it anew at every step. Null is allowed.
void undo_destroy_keeping_image(PELLO_AVATAR *avatar);

// Lets go of the kept image.
void undo_release_spare_image(void);
