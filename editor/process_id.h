// The process id from a cache instead of a system call each time.
#pragma once

// Starts answering getpid() from a cache that a fork clears in the child;
// called at start-up, before the program forks.
void app_cache_process_id(void);
