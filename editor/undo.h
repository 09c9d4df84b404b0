// The undo history: before every change to the picture the whole avatar is
// written as a numbered snapshot; undo and redo load snapshots back.
#pragma once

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
