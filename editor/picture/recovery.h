// Unsaved work that survives a crash. Besides its snapshots, the history
// directory of a run keeps the current avatar (written a little after each
// change, and when the window loses the focus) and a record of the avatar
// file it belongs to. At the next start the histories that editors no longer
// running left behind are examined: work that differs from its file is
// offered back, histories with nothing to recover are removed, and damaged
// ones are reported and left alone.
//
// In a history directory:
//   recovery          the record: the line "pld-avatar-editor recovery 1",
//                     the number N of the picture, the file's stamp (device,
//                     inode, size, modification time in nanoseconds, as the
//                     editor last read or wrote it; "-" for none), then the
//                     avatar file's absolute path to the end of the record
//                     (nothing for an untitled avatar)
//   recovery_N.png    the current avatar, written as undo snapshots are
//   recovery_N.ini    its tags
// A new picture gets a new number and the record is replaced by renaming a
// finished file over it, so a kill at any moment leaves the old or the new
// state whole.
#pragma once

#include <allegro5/allegro.h>

struct PELLO_AVATAR;

// Seconds between a change and the writing of the current avatar.
#define UNDO_RECOVERY_DELAY 2.0
// Histories that cannot be read are removed once they are this old.
#define UNDO_RECOVERY_KEEP_DAYS 30

// ---- this run ---------------------------------------------------------------

// The picture changed: the current avatar is to be written within
// UNDO_RECOVERY_DELAY seconds (a one-shot timer on the framework's queue; a
// later change before it fires does not put it off).
void undo_recovery_changed(void);
// True when a change has not been written yet.
bool undo_recovery_pending(void);
// True for the event of the timer undo_recovery_changed started; the
// pending change is then due.
bool undo_recovery_is_timer_event(const ALLEGRO_EVENT *event);
// A pending change is due now (the window lost the focus).
void undo_recovery_set_due(void);
// True when a pending change is due: the caller writes it once the picture
// is whole (no stroke under way).
bool undo_recovery_due(void);
// Writes `avatar` as the current one when a change is pending, recording
// `file` (null for an untitled avatar); true when written or nothing was
// pending.
bool undo_recovery_write(const PELLO_AVATAR *avatar, const ALLEGRO_PATH *file);
// The avatar on screen is its file's picture again (saved, opened, or a new
// untitled one): the recorded current avatar is removed and nothing is
// pending.
void undo_recovery_forget(void);
// Remembers the stamp of `file` as it is now on disk (after it was opened or
// saved); null forgets it.
void undo_recovery_note_file(const ALLEGRO_PATH *file);

// ---- histories left behind ---------------------------------------------------

// Goes through the history directories in the temporary-files directory
// that are this user's own, written by no one else and whose lock no running
// editor holds. A history whose current avatar differs from its file (or
// belongs to an untitled avatar and is not blank) is kept, locked, to be
// offered; one with nothing to recover is removed; one whose files are
// damaged, cut short, not the editor's or too large is reported in one line
// on standard error and left in place, unless it is older than
// UNDO_RECOVERY_KEEP_DAYS days, when it is removed. Returns the number of
// offers, newest first. Offers kept from an earlier call stay.
int undo_recovery_find(void);
// Offers not yet answered.
int undo_recovery_offers(void);
// The file the first offer belongs to (absolute), or null when untitled or
// when there is no offer.
const char *undo_recovery_offer_file(void);
// Takes the first offer's avatar: the caller owns it from then on. Sets
// *file_changed when its file changed or vanished since the crashed editor
// last read or wrote it, and keeps the file's stamp as this run's. Null when
// there is no offer. The offer stays first until dropped or kept.
PELLO_AVATAR *undo_recovery_take(bool *file_changed);
// Removes the first offer's history and drops the offer.
void undo_recovery_discard(void);
// Drops the first offer leaving its history in place (and unlocked), to be
// offered again at a later start.
void undo_recovery_keep(void);
// Drops every offer as undo_recovery_keep does.
void undo_recovery_keep_all(void);

// True when two avatars have faces of the same sizes, the same pixels
// (fully transparent pixels counting as equal whatever their colour) and the
// same tags.
bool undo_recovery_same_avatar(const PELLO_AVATAR *a, const PELLO_AVATAR *b);
