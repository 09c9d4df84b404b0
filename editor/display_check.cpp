#include "editor/display_check.h"

#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// Whether the X server named by DISPLAY accepts a connection, tried in a
// child process: a connection made and closed in this process before
// Allegro starts makes Allegro's input set-up crash now and then, so this
// process leaves the X server to Allegro alone.
static bool server_answers(const char *name)
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        Display *display = XOpenDisplay(name);
        if (display)
            XCloseDisplay(display);
        _exit(display ? 0 : 1);
    }
    if (pid < 0)
        return true;  // cannot tell: let the display creation decide
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return true;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool app_display_available(void)
{
    const char *name = getenv("DISPLAY");
    if (!name || !name[0]) {
        printf("Error: pld-avatar-editor needs a display, but DISPLAY is not set\n");
        return false;
    }
    if (!server_answers(name)) {
        printf("Error: pld-avatar-editor needs a display, but none could be opened at DISPLAY=%s\n", name);
        return false;
    }
    return true;
}
