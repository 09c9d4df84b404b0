// The dialog builder and the message senders.
#include "qvgui/dialog.h"

#include "qvgui/player.h"
#include "utf8/require.h"
#include "qvgui/theme.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

QVGUI_DIALOG *qvgui_create_dialog(void)
{
    QVGUI_DIALOG *dialog = static_cast<QVGUI_DIALOG *>(std::malloc(sizeof(QVGUI_DIALOG)));
    if (!dialog)
        return nullptr;
    dialog->count = 0;
    // calloc zeroes every slot, so the empty array already ends in a zero element.
    dialog->elements = static_cast<QVGUI_ELEMENT *>(std::calloc(QVGUI_DIALOG_STEP, sizeof(QVGUI_ELEMENT)));
    // If this block cannot be allocated, the dialog starts with no slots, and the first call to
    // qvgui_dialog_add_element allocates them through the growth path.
    dialog->allocated = dialog->elements ? QVGUI_DIALOG_STEP : 0;
    return dialog;
}

void qvgui_destroy_dialog(QVGUI_DIALOG *dialog)
{
    // A null dialog is ignored.
    if (!dialog)
        return;
    std::free(dialog->elements);
    std::free(dialog);
}

QVGUI_ELEMENT *qvgui_dialog_add_element(QVGUI_DIALOG *dialog, QVGUI_THEME *theme, QVGUI_ELEMENT_PROC proc,
                                        int x, int y, int w, int h, int key, uint64_t flags, int d1, int d2,
                                        void *dp, void *dp2, void *dp3)
{
    QVGUI_REQUIRE(dialog, "dialog");
    if (!theme) {
        theme = qvgui_get_default_theme();
        if (!theme)
            return nullptr;
    }
    // The new element and one zero element after it must fit.
    int needed = dialog->count + 2;
    // Growth rounds up to whole steps. With count 127 and 128 slots, needed is 129, so slots
    // becomes (129 + 127) / 128 * 128 = 256.
    if (needed > dialog->allocated) {
        int slots = (needed + QVGUI_DIALOG_STEP - 1) / QVGUI_DIALOG_STEP * QVGUI_DIALOG_STEP;
        // A fresh zeroed block keeps every slot past the old ones at zero, so the terminator after
        // the new element is already in place. If allocation fails, null is returned and the
        // dialog is left as it was.
        QVGUI_ELEMENT *grown = static_cast<QVGUI_ELEMENT *>(std::calloc(static_cast<size_t>(slots), sizeof(QVGUI_ELEMENT)));
        if (!grown)
            return nullptr;
        if (dialog->elements)
            std::memcpy(grown, dialog->elements, sizeof(QVGUI_ELEMENT) * static_cast<size_t>(dialog->allocated));
        std::free(dialog->elements);
        dialog->elements = grown;
        dialog->allocated = slots;
        std::printf("expand\n");
    }
    QVGUI_ELEMENT *e = &dialog->elements[dialog->count];
    std::memset(e, 0, sizeof *e);
    e->proc = proc;
    e->x = x;
    e->y = y;
    e->w = w;
    e->h = h;
    e->theme = theme;
    e->key = key;
    e->flags = flags;
    e->d1 = d1;
    e->d2 = d2;
    e->dp = dp;
    e->dp2 = dp2;
    e->dp3 = dp3;
    dialog->count++;
    return e;
}

void qvgui_center_dialog(QVGUI_DIALOG *dialog, int w, int h)
{
    QVGUI_REQUIRE(dialog, "dialog");
    qvgui_centre_dialog(dialog->elements, w, h);
}

// Hidden elements get no DRAW message at all. Others are drawn clipped to their own box whenever a
// target bitmap exists.
int qvgui_object_message(QVGUI_ELEMENT *d, int msg, int c)
{
    QVGUI_REQUIRE(d, "d");
    if (msg == QVGUI_MSG_DRAW) {
        if (d->flags & QVGUI_D_HIDDEN)
            return QVGUI_D_O_K;
        if (al_get_target_bitmap())
            al_set_clipping_rectangle(d->x, d->y, d->w, d->h);
    }
    int result = QVGUI_D_O_K;
    // The hook runs before proc. If it answers QVGUI_D_SKIP_PROC, proc is not called and that bit
    // is removed from the answer.
    if (d->callback) {
        result = d->callback(msg, d, c);
        if (result & QVGUI_D_SKIP_PROC)
            return result & ~QVGUI_D_SKIP_PROC;
    }
    if (d->proc)
        result |= d->proc(msg, d, c);
    // QVGUI_D_REDRAWME is not passed on. It becomes the element's QVGUI_D_DIRTY flag, which
    // qvgui_dialog_message turns into QVGUI_D_REDRAW on the next idle message.
    if (result & QVGUI_D_REDRAWME) {
        d->flags |= QVGUI_D_DIRTY;
        result &= ~QVGUI_D_REDRAWME;
    }
    return result;
}

int qvgui_dialog_message(QVGUI_ELEMENT *dialog, int msg, int c, QVGUI_DIALOG_PLAYER *player)
{
    QVGUI_REQUIRE(dialog, "dialog");
    // START, END and every message numbered above QVGUI_MSG_TIMER also reach hidden elements; all
    // other messages skip them.
    bool forced = msg == QVGUI_MSG_START || msg == QVGUI_MSG_END || msg > QVGUI_MSG_TIMER;
    int result = QVGUI_D_O_K;
    for (int i = 0; dialog[i].proc; i++) {
        QVGUI_ELEMENT *e = &dialog[i];
        if (!forced && (e->flags & QVGUI_D_HIDDEN))
            continue;
        int r = qvgui_object_message(e, msg, c);
        if (r != QVGUI_D_O_K) {
            result |= r;
            // For messages other than idle, timer and draw, the player's current object becomes
            // the last element that answered anything but QVGUI_D_O_K.
            if (msg != QVGUI_MSG_IDLE && msg != QVGUI_MSG_TIMER && msg != QVGUI_MSG_DRAW && player) {
                player->obj = i;
                std::printf("new object: %d\n", i);
            }
        }
        // Dirty flags are cleared only during idle passes, and only on visible elements.
        if (msg == QVGUI_MSG_IDLE && (e->flags & QVGUI_D_DIRTY) && !(e->flags & QVGUI_D_HIDDEN)) {
            e->flags &= ~static_cast<uint64_t>(QVGUI_D_DIRTY);
            result |= QVGUI_D_REDRAW;
        }
    }
    return result;
}
