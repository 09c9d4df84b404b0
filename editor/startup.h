// The editor's part of start-up, after the framework is running and the
// command line has been handled.
#pragma once

struct APP_STATE;

// Makes the credit line, reads the editor's settings, brings up the dialog
// toolkit, the menus, the themes and the dialogs, loads the label font and
// the interface bitmaps, creates the two canvases and a blank avatar and
// installs the editor's event handler.
// False when any of them cannot be made; nothing made before is released.
bool app_start_editor(APP_STATE *app);
