// The --make_preview command: writes the .qva preview of an avatar's Normal
// face next to the avatar file.
#pragma once

// Loads the avatar `file` and writes its preview beside it. Prints
// "Unable to load avatar <file>" on standard error when the avatar does not load. The preview
// is written to a temporary file first and then put in place, so a preview
// that cannot be written completely leaves the previous one as it was.
// Returns true when the preview was written.
bool app_make_preview(const char *file);

// Brings up only what reading and writing avatar files needs (Allegro's
// core, the image addon and the palette image loaders) with memory bitmaps,
// so no display, window or X server connection is made. The process's
// DISPLAY variable is removed. False (with a line on standard output) when
// Allegro does not start.
bool app_start_without_display(void);

// The whole command for one avatar, for a program that has not started
// Allegro: app_start_without_display, then the preview. Returns true when
// the preview was written.
bool app_run_make_preview(const char *file);
