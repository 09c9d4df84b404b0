// Start-up questions and steps that come once the editor's screen is on the
// window: offering back the unsaved work of editors that did not close,
// newest first, then opening the file named on the command line; and
// keeping this run's current avatar in its history as it changes.
#pragma once

struct APP_STATE;
struct QVGUI_ELEMENT;
struct QVGUI_DIALOG;
union ALLEGRO_EVENT;

// The second line of the recovery question; the first is "<name> was not
// saved when the editor last closed."
#define APP_RECOVER_QUESTION "Recover it?"
#define APP_RECOVER_NOT_SAVED " was not saved when the editor last closed."

// Looks for unsaved work to offer and leaves the offers and the start file
// to app_run_start_tasks.
void app_begin_start_tasks(APP_STATE *app);
// Called after every tick: once the first frames are shown and no dialog is
// open, asks the next question (an offer, or the unsaved changes before the
// start file opens) or opens the start file. Does nothing once all is done.
void app_run_start_tasks(APP_STATE *app);

// The recovery question for work on `file` (null: untitled): its two lines
// in recover_line (the file's name cut to fit a window `max_width` pixels
// wide), Recover (the default: Enter) and Discard; top left at (0, 0). Null
// when it cannot be made.
QVGUI_DIALOG *app_create_recover_dialog(APP_STATE *app, const char *file, int max_width);

// Recover: the first offer becomes the avatar (asking about unsaved changes
// first when there are any).
int ui_proc_recover(QVGUI_ELEMENT *d, void *data);
// Discard: the first offer's history is removed.
int ui_proc_recover_discard(QVGUI_ELEMENT *d, void *data);
// The steps, once any unsaved-changes question was answered.
void app_recover_step(APP_STATE *app);
void app_open_start_file_step(APP_STATE *app);

// Handles the recovery timer's event (true) and writes the current avatar
// into the history when a change is due and no stroke is under way; called
// for every event the editor gets.
bool app_recovery_event(APP_STATE *app, const ALLEGRO_EVENT *event);
