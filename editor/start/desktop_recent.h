// The desktop's list of recently used files ($XDG_DATA_HOME/
// recently-used.xbel), kept through GTK's recent-files manager so that the
// file choosers GTK shows in this process, which add to the same list, and
// the editor never write over each other.
#pragma once

// From now on app_desktop_recent_add hands files to GTK. Called once
// Allegro's GTK thread runs (the menu bar is attached); before that, and in
// programs without it, app_desktop_recent_add does nothing.
void app_desktop_recent_enable(void);

// Adds the file (an absolute path) to the desktop's recently used files,
// as used by this program, and has the list written to disk. Runs on
// Allegro's GTK thread and waits for it (at most two seconds); true when
// the file was added and the list written.
bool app_desktop_recent_add(const char *path);
