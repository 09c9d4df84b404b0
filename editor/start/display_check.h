// Whether the editor can have a window: it needs an X server with OpenGL.
#pragma once

// True when the X server named by DISPLAY can be reached and offers OpenGL
// (GLX). Otherwise prints one line on standard output saying what the editor
// needs, and returns false.
bool app_display_available(void);
