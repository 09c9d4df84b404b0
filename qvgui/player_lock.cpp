// The toolkit lock: one mutex and this thread's hold depth.
#include "qvgui/player_lock.h"

#include <mutex>

namespace {

std::mutex toolkit_mutex;
thread_local int held_depth = 0;

} // namespace

void qvgui_lock(void)
{
    // Only this thread's first hold takes the mutex; nested holds just count up.
    if (held_depth++ == 0)
        toolkit_mutex.lock();
}

void qvgui_unlock(void)
{
    // Unlocking with nothing held does nothing; the mutex goes only when the count returns to
    // zero.
    if (held_depth > 0 && --held_depth == 0)
        toolkit_mutex.unlock();
}

int qvgui_unlock_all(void)
{
    int depth = held_depth;
    if (depth > 0) {
        held_depth = 0;
        toolkit_mutex.unlock();
    }
    return depth;
}

void qvgui_relock(int depth)
{
    if (depth > 0) {
        toolkit_mutex.lock();
        held_depth = depth;
    }
}
