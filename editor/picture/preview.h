// The --make_preview command: writes the .qva preview of an avatar's Normal
// face next to the avatar file.
#pragma once

// Loads the avatar `file` and writes its preview beside it. Prints
// "Unable to load avatar <file>" when the avatar does not load. The preview
// is written to a temporary file first and then put in place, so a preview
// that cannot be written completely leaves the previous one as it was.
// Returns true when the preview was written.
bool app_make_preview(const char *file);

// The whole command, for a program that has not started Allegro: brings up
// only what loading and writing need (Allegro's core, the image addon and the
// palette image loaders) with memory bitmaps, so no display, window or X
// server connection is made, then makes the preview. The process's DISPLAY
// variable is removed. Returns true when the preview was written.
bool app_run_make_preview(const char *file);
