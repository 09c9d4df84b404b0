// Whether the editor can have a window: it needs an X server.
#pragma once

// True when the X server named by DISPLAY can be reached. Otherwise prints
// one line on standard output saying that the editor needs a display, and
// returns false.
bool app_display_available(void);
