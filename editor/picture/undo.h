// The undo history: before every change to the picture the whole avatar is
// written as a numbered snapshot; undo and redo load snapshots back.
#pragma once

#include <string>

struct APP_STATE;

extern int undo_states;
extern int redo_states;
extern char undo_fn[1024];

bool undo_store(APP_STATE *app);
bool undo_available(void);
bool redo_available(void);
void undo_reset(APP_STATE *app);
void redo_reset(void);
bool undo_restore(APP_STATE *app);
bool redo_restore(APP_STATE *app);

// An undo snapshot that leaves the redo history alone, and a redo snapshot.
bool _undo_store(APP_STATE *app);
bool redo_store(APP_STATE *app);

// The snapshots of one run live in a directory of their own, made on first
// use inside the temporary-files directory and readable by this user only;
// the run holds a lock (flock) on the directory until it is removed or the
// run ends.
// Its path with a trailing '/', or null when it cannot be made.
const char *undo_history_directory(void);
// The same when this run has made it already, else null (makes nothing).
const char *undo_existing_history_directory(void);

// The temporary-files directory with a trailing '/', or empty.
std::string undo_temp_directory(void);
// True for the names this program gives its history directories.
bool undo_is_history_name(const char *name);
// Removes every entry of the history directory open as `dir_fd`.
void undo_empty_history(int dir_fd);

// Removes the history directory with every snapshot in it (at the end of a
// run); the next snapshot makes a new one.
void undo_remove_history(void);
