// The editor's part of start-up, after the framework is running and the
// command line has been handled.
#pragma once

struct APP_STATE;

// Makes the credit line, reads the editor's settings, brings up the dialog
// toolkit and the menus, checks that the themes' files are there (the themes
// and the dialogs are made with the first dialog), loads the label font and
// the interface bitmaps, creates the two canvases and a blank avatar and
// installs the editor's event handler.
// False when any of them cannot be made; nothing made before is released.
bool app_start_editor(APP_STATE *app);
