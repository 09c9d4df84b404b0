#include "editor/start/display_check.h"

#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

// What the X server named by DISPLAY offers the editor.
enum ServerCheck { SERVER_USABLE, SERVER_UNREACHABLE, SERVER_WITHOUT_GLX };

// Whether the X server named by DISPLAY accepts a connection and has the
// OpenGL extension (GLX). Without GLX no window can be made, and Allegro
// 5.2.8 does not find that out cleanly: it reads the GLX version it could not
// get from uninitialised memory and picks its way through the visual
// selection by it.
static ServerCheck check_server(const char *name)
{
    Display *display = XOpenDisplay(name);
    if (!display)
        return SERVER_UNREACHABLE;
    int opcode, event, error;
    const bool glx = XQueryExtension(display, "GLX", &opcode, &event, &error);
    XCloseDisplay(display);
    return glx ? SERVER_USABLE : SERVER_WITHOUT_GLX;
}

bool app_display_available(void)
{
    const char *name = getenv("DISPLAY");
    if (!name || !name[0]) {
        printf("Error: pld-avatar-editor needs a display, but DISPLAY is not set\n");
        return false;
    }
    switch (check_server(name)) {
    case SERVER_USABLE:
        return true;
    case SERVER_WITHOUT_GLX:
        printf("Error: pld-avatar-editor needs OpenGL, but the X server at DISPLAY=%s has no GLX extension\n", name);
        return false;
    default:
        printf("Error: pld-avatar-editor needs a display, but none could be opened at DISPLAY=%s\n", name);
        return false;
    }
}
