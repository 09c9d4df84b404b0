// Whether the editor can have a window: it needs an X server with OpenGL.
#pragma once

// True when the X server named by DISPLAY can be reached and offers OpenGL
// (GLX). Otherwise prints one line on standard output saying what the editor
// needs, and returns false. The server is asked by a child process; when
// `meanwhile` is given, this process calls it while the child is at work (it
// runs once the child exists, so a thread it starts is not in the child).
bool app_display_available(void (*meanwhile)(void) = nullptr);
