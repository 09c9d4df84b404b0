// Replacing a file without ever leaving it half-written: the new contents go
// to a temporary file beside the target, which is renamed over the target
// only once everything was written. A failed replacement removes its
// temporary file and leaves the target as it was.
#pragma once

#include <allegro5/allegro.h>

#include <string>

struct PELLO_FILE_REPLACEMENT {
    std::string target;        // the file to replace
    std::string temp;          // the temporary file beside it
    ALLEGRO_FILE *file = nullptr; // open for writing until closed
};

// Starts replacing `target`: creates the temporary file beside it and opens
// it for writing in `replacement->file`. False, with nothing created, when
// `target` is a directory or the temporary file cannot be made.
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
