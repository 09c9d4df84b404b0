// Giving the built editor's GTK file chooser a name as a user does: Return
// pressed until the chooser closes, since a completion list it shows under
// its field while it reads a typed folder takes a Return itself.
#pragma once

#include "support/x11_window.h"
#include "support/x_session.h"

// Presses Return in the chooser titled `chooser` of process `pid`, up to five
// times, each time waiting up to 10 s for it to close; true when it closed.
inline bool enter_in_chooser(const TestXSession &x, int pid, const char *chooser)
{
    for (int attempt = 0; attempt < 5; attempt++) {
        if (!test_xdotool(x, {"keydown", "Return", "sleep", "0.1", "keyup", "Return"}))
            return false;
        if (test_wait_for_shown_window(pid, chooser, false, 10))
            return true;
    }
    return false;
}
