// The --make_preview command: writes the .qva preview of an avatar's Normal
// face next to the avatar file.
#pragma once

// Loads the avatar `file` and writes its preview beside it. Prints
// "Unable to load avatar <file>" when the avatar does not load.
// Returns true when the preview was written.
bool app_make_preview(const char *file);
