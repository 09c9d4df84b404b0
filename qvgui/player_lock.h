// The toolkit lock guarding every player and the stack of active dialogs.
// It is recursive per thread (element procedures called under it may call
// back into the toolkit), and a thread that must wait for a dialog thread can
// put it down entirely and take it up again to the same depth.
#pragma once

void qvgui_lock(void);
void qvgui_unlock(void);

// Puts the lock down however deeply this thread holds it; returns the depth
// to hand to qvgui_relock.
int qvgui_unlock_all(void);
void qvgui_relock(int depth);

// Holds the lock for a scope.
struct QVGUI_LOCK_SCOPE {
    QVGUI_LOCK_SCOPE() { qvgui_lock(); }
    ~QVGUI_LOCK_SCOPE() { qvgui_unlock(); }
    QVGUI_LOCK_SCOPE(const QVGUI_LOCK_SCOPE &) = delete;
    QVGUI_LOCK_SCOPE &operator=(const QVGUI_LOCK_SCOPE &) = delete;
};
