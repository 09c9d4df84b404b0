// Asking the user for a file with the desktop's native file dialog, and
// telling the user about a failure or asking a question with a native
// message box.
#pragma once

#include <allegro5/allegro.h>

// Shows a modal file dialog (Allegro's file chooser flags in `mode`) starting
// at `initial` (may be null). The chosen file as a new path, or null when
// the dialog cannot be made, is cancelled or returns no file.
ALLEGRO_PATH *app_choose_file(const ALLEGRO_PATH *initial, const char *title, const char *patterns, int mode);

// Where a chooser opens: at `preferred` when given (a file or a folder),
// else in the folder of the avatar being edited, else in the folder the
// program was started from. A new path for app_choose_file, or null; the
// caller destroys it.
ALLEGRO_PATH *app_chooser_start(const ALLEGRO_PATH *preferred, const ALLEGRO_PATH *avatar_file);

// The patterns of the Open and Load Image choosers. GTK matches patterns
// case-sensitively, so each extension is spelt in any mix of cases
// (FACE.PNG, Old.Pcx).
extern const char *const app_avatar_file_patterns;
extern const char *const app_image_file_patterns;

// Shows a modal error message box over the editor's window.
void app_show_error(const char *heading, const char *text);

// Asks a native yes/no question over the editor's window; true for Yes.
bool app_ask_yes_no(const char *heading, const char *text);
