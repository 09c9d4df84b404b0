// glibc asks the kernel for the process id on every getpid() call, and the
// OpenGL dispatch library (libglvnd) calls getpid() at the start of each GLX
// call to notice a fork. When Allegro chooses the window's visual it reads
// every attribute of every frame-buffer configuration the X server offers:
// some 34,000 calls, about 100 ms of start-up where system calls are slow (in
// virtual machines). This definition takes the place of glibc's for every
// library in the program (glibc's own internal calls do not come here) and
// answers from a cache that a fork clears in the child. Children made by
// vfork() or posix_spawn() share the parent's memory until they exec, so
// they must not call getpid() through here: glibc's posix_spawn does not.
#include "editor/process_id.h"

#include <atomic>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<pid_t> cached_pid{0};

void forget_pid(void)
{
    cached_pid.store(0, std::memory_order_relaxed);
}

} // namespace

extern "C" pid_t getpid(void) noexcept
{
    pid_t pid = cached_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = static_cast<pid_t>(syscall(SYS_getpid));
        cached_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

void app_cache_process_id(void)
{
    static const bool registered = pthread_atfork(nullptr, nullptr, forget_pid) == 0;
    (void)registered;
}
