// The editor's entry point and start-up.
#pragma once

#include "editor/app_state.h"

// Start-up; true when the editor is ready to run.
bool app_initialize(APP_STATE *app, int argc, char **argv);
// The program's entry point: start-up, then the main loop; ends the process
// with status 0 after the editor ran, with the command-line mode's status
// after one ran, and with status 1 when start-up failed.
[[noreturn]] void app_main(int argc, char **argv);

// The integer factor the 408 x 424 window is enlarged by on a monitor of the
// given size, or 0 when the window keeps its size.
int app_window_scale(int monitor_width, int monitor_height);

// The folder the program was started from (start-up makes the data folder
// the working folder afterwards), or null when it could not be read.
const ALLEGRO_PATH *app_start_directory_path(void);

// A file name given on the command line, made absolute against the directory
// the program was started from. The caller frees the result with al_free.
char *app_resolve_start_path(const char *file);
