// Replacing a file without ever leaving it half-written: the new contents go
// to a temporary file beside the target, which is renamed over the target
// only once everything was written. A failed replacement removes its
// temporary file and leaves the target as it was.
//
// A target that is a symbolic link is written through: the file the link
// names (followed to the end of a chain of links) is the one replaced, in its
// own folder, and the link stays. A target its user may not write is refused.
#pragma once

#include <allegro5/allegro.h>

#include <string>

struct PELLO_FILE_REPLACEMENT {
    std::string target;        // the file to replace (a link followed)
    std::string temp;          // the temporary file beside it
    ALLEGRO_FILE *file = nullptr; // open for writing until closed
};

// Starts replacing `target`: creates the temporary file beside it and opens
// it for writing in `replacement->file`. False, with nothing created, when
// `target` is a directory, exists but may not be written by this user, or
// the temporary file cannot be made (errno tells why).
bool pello_replace_begin(PELLO_FILE_REPLACEMENT *replacement, const char *target);

// Closes the temporary file; true when everything written reached it. The
// file stays for pello_replace_commit or pello_replace_discard, so several
// files can be written first and renamed into place together.
bool pello_replace_close(PELLO_FILE_REPLACEMENT *replacement);

// Renames the closed temporary file over the target; on failure removes it
// and the target keeps its previous contents.
bool pello_replace_commit(PELLO_FILE_REPLACEMENT *replacement);

// Closes (if still open) and removes the temporary file.
void pello_replace_discard(PELLO_FILE_REPLACEMENT *replacement);

// The file a replacement of `target` writes: `target` itself, or the file a
// symbolic link (or chain of them) names. Empty when the chain is too long.
std::string pello_replace_destination(const char *target);

// The name a temporary file for `destination` starts with, in the same
// folder: "." + the file's name + ".pld-", the name cut short (at a whole
// UTF-8 character) so that with the six characters mkstemp adds it fits
// the system's limit on the length of a name.
std::string pello_replace_temp_prefix(const std::string &destination);

// Removes the temporary files that replacements of `target` left behind
// when their program was killed: only files named exactly as
// pello_replace_begin names them for this target, nothing else.
void pello_replace_remove_leftovers(const char *target);
