// Writing the undo history's snapshots quickly. A snapshot is an avatar file
// like any other (a PNG of the four faces side by side, and its tag file),
// read back with pello_load_avatar; but only this run reads it, so it is
// written for speed: the faces' pixels are copied as they are, and a large
// picture is stored without compression.
#pragma once

struct PELLO_AVATAR;

// Pictures with more pixels than this are stored uncompressed; smaller ones
// are compressed at zlib's fastest level.
#define UNDO_SNAPSHOT_STORE_PIXELS (512 * 1024)

// Writes `avatar` to `path` (a PNG) and its tags beside it (the same name
// with ".ini"), as pello_save_avatar lays them out: faces as wide and high as
// the first face, side by side; each face's pixels copied unchanged (a face
// smaller than the first leaves transparent pixels). False when a file could
// not be written.
bool undo_write_snapshot(const PELLO_AVATAR *avatar, const char *path);
