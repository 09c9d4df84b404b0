// The keyboard element: invisible and never under the pointer, it runs its
// callback (`dp`) when its shortcut key is pressed or one of its two
// characters (`d1`, `d2`) is typed.
#include "qvgui/element_proc.h"

#include "utf8/require.h"

namespace {

int run(QVGUI_ELEMENT *d)
{
    int answer = QVGUI_D_O_K;
    if (d->dp)
        answer = reinterpret_cast<QVGUI_KEYBOARD_CALLBACK>(d->dp)(d);
    if (d->flags & QVGUI_D_EXIT)
        answer |= QVGUI_D_CLOSE;
    return answer;
}

} // namespace

int qvgui_keyboard_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    QVGUI_REQUIRE(d, "d");
    switch (msg) {
    case QVGUI_MSG_START:
        d->w = 0;
        d->h = 0;
        return QVGUI_D_O_K;
    case QVGUI_MSG_KEY:
        return run(d);
    case QVGUI_MSG_CHAR:
        // Keys without a character arrive as 0 or below; they never match
        // an unset second character.
        if (c > 0 && (c == d->d1 || c == d->d2))
            return run(d) | QVGUI_D_USED_CHAR;
        return QVGUI_D_O_K;
    default:
        return QVGUI_D_O_K;
    }
}
