// The editor's three dialogs: the unsaved-changes question, the about box and
// the tags editor, with the procedures of their buttons.
#pragma once

#include <stddef.h>

struct APP_STATE;
struct QVGUI_DIALOG;
struct QVGUI_ELEMENT;
struct QVGUI_THEME;

// The maker's credit line shown in the about box, as 8-bit (Latin-1) text;
// start-up converts it to UTF-8 into APP_STATE's credit_line.
#define APP_CREDIT_LINE "\xA9 va-v, the makers of Pello Deluxe"

// The about box's first line.
#define APP_ABOUT_TITLE "Pello Deluxe Avatar Editor v0.8"
// The unsaved-changes question.
#define APP_UNSAVED_QUESTION "You have unsaved changes."

// What the dialogs' sizes follow from, all taken from the button theme's
// first font: its line height, and the widths of the question and of the
// credit line.
struct APP_DIALOG_MEASURES {
    int lh; // line height
    int tw; // width of the unsaved-changes question
    int aw; // width of the credit line
};

// Measures with the button theme's font; false when it has none.
bool app_measure_dialogs(const APP_STATE *app, APP_DIALOG_MEASURES *measures);

// Each dialog with its top left corner at (0, 0); null when the dialog
// cannot be created.
QVGUI_DIALOG *app_create_unsaved_dialog(APP_STATE *app, const APP_DIALOG_MEASURES &m);
QVGUI_DIALOG *app_create_about_dialog(APP_STATE *app, const APP_DIALOG_MEASURES &m);
QVGUI_DIALOG *app_create_tags_dialog(APP_STATE *app, const APP_DIALOG_MEASURES &m);

// Builds the three dialogs (unsaved changes, about, tags) from the loaded
// themes and centres them on the display; false when one cannot be made.
bool app_build_dialogs(APP_STATE *app);

// The themes and the dialogs are not needed for the editor's first frame:
// they are loaded and built when the first dialog is asked for. This makes
// them unless an earlier call did; false when they cannot be made.
bool app_prepare_dialogs(APP_STATE *app);
// Whether the themes' files are where app_prepare_dialogs looks for them
// (checked at start-up).
bool app_dialog_themes_present(void);

// Centres the three dialogs on a display of w x h pixels.
void app_center_dialogs(APP_STATE *app, int w, int h);

// Shows one of the editor's dialogs with `user_data` for its buttons. A
// dialog is on screen once at most: when it is shown already, it is brought
// forward instead and keeps the request it was shown for. True when it was
// shown now, false when it was on screen already or could not be shown.
bool app_show_dialog(QVGUI_DIALOG *dialog, void *user_data);

// Copies a tag into a field of `size` bytes: as much of it as fits with the
// terminator, cut before a UTF-8 character that would not fit whole.
void app_copy_tag(char *field, size_t size, const char *text);

// Button procedures; `data` is the APP_STATE the dialog was shown with. Each
// returns 1.
// Save: saves (asking for a name when untitled); when the avatar was
// written, what the question was asked for follows.
int ui_proc_unsaved_save(QVGUI_ELEMENT *d, void *data);
// Discard: what the question was asked for follows at once.
int ui_proc_unsaved_discard(QVGUI_ELEMENT *d, void *data);
// Okay: the edited tags go into the avatar. When that changes a tag, an undo
// snapshot is taken first, so the change counts as unsaved and can be undone.
int ui_proc_tags_okay(QVGUI_ELEMENT *d, void *data);
// Cancel: the edits are dropped.
int ui_proc_tags_cancel(QVGUI_ELEMENT *d, void *data);
