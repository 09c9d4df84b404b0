// The OpenGL driver's libraries, loaded beside the rest of start-up.
#pragma once

// Starts loading Mesa's GLX library and its rendering driver in a thread of
// its own, so that the dynamic linker maps and relocates them (some 150 MB,
// the LLVM compiler included) on another core while this thread goes on; the
// display creation then finds them loaded. The C library holds its lock on
// thread-local storage through a library load, so this thread's next new
// thread (Allegro makes one when it starts) waits for the load to end: what
// runs beside the load is what comes before that. Nothing is lost when the
// libraries are missing or another driver is used.
// Called once, when a window is about to be made. False when nothing was
// started: the user chose another GL vendor or driver directory, or no
// thread could be made.
bool app_preload_gl_driver(void);
