// Typing, editing keys and word moves of the text entries.
#include "qvgui/text_entry.h"

#include "qvf/pointer_shape.h"
#include "qvgui/input_state.h"
#include "utf8/unicode.h"

#include <cstring>

namespace {

// Handed out for elements without a buffer; reset to empty on each call, so a write into it does
// not last.
char empty_text[1] = "";

void mark(QVGUI_ELEMENT *d, uint64_t flag)
{
    d->flags |= flag;
}

} // namespace

char *qvgui_entry_text(QVGUI_ELEMENT *d)
{
    if (!d->dp) {
        empty_text[0] = '\0';
        return empty_text;
    }
    return static_cast<char *>(d->dp);
}

void qvgui_entry_keep_in_buffer(QVGUI_ELEMENT *d, int byte_limit)
{
    if (!d->dp || byte_limit <= 0)
        return;
    char *text = static_cast<char *>(d->dp);
    // With no terminator in the first byte_limit bytes, the last of them becomes one, cutting the
    // text to byte_limit-1 bytes.
    if (!std::memchr(text, 0, static_cast<size_t>(byte_limit)))
        text[byte_limit - 1] = '\0';
}

// Inserts one character at the caret (d2, counted in characters) and moves the caret past it; d1
// is the limit in characters, byte_limit the buffer size when positive. A character that cannot be
// typed, or that follows an editing key (QVGUI_D_INTERNAL), gives QVGUI_D_O_K; a full entry still
// claims the key.
int qvgui_entry_char(QVGUI_ELEMENT *d, int c, int byte_limit)
{
    // Only Unicode characters are typed (no code point past U+10FFFF, no
    // surrogate half).
    if (c < 32 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !uisok(c) || (d->flags & QVGUI_D_INTERNAL) ||
        !d->dp)
        return QVGUI_D_O_K;
    char *text = static_cast<char *>(d->dp);
    const int length = ustrlen(text);
    // With d1 10 and ten characters held, an eleventh is swallowed.
    if (length >= d->d1)
        return QVGUI_D_USED_CHAR;
    // With the buffer's size known, a character that would not fit with its
    // terminator is swallowed like one past the limit.
    if (byte_limit > 0 && ustrsizez(text) + ucwidth(c) > byte_limit)
        return QVGUI_D_USED_CHAR;
    uinsert(text, d->d2, c);
    d->d2++;
    mark(d, QVGUI_D_DIRTY);
    return QVGUI_D_USED_CHAR;
}

// Returns the last word start before the caret, a word start being a non-space after a space or at
// the text start. In "ab cd" cursor 4 gives 3, and cursor 3 gives 0.
int qvgui_word_left(const char *text, int cursor)
{
    int found = 0;
    bool after_space = true;
    for (int i = 0; i < cursor; i++) {
        const int c = ugetat(text, i);
        if (c == 0)
            break;
        const bool space = uisspace(c) != 0;
        if (!space && after_space)
            found = i;
        after_space = space;
    }
    return found;
}

// Skips spaces at the caret, then the word after them, stopping just past it: in "ab cd" from 2 it
// gives 5.
int qvgui_word_right(const char *text, int cursor, int length)
{
    int i = cursor;
    while (i < length && uisspace(ugetat(text, i)))
        i++;
    while (i < length && !uisspace(ugetat(text, i)))
        i++;
    return i;
}

int qvgui_entry_key(QVGUI_ELEMENT *d, int keycode, bool multi_line, int byte_limit)
{
    // Cleared on each key down, so the flag blocks only the character that follows one key.
    d->flags &= ~static_cast<uint64_t>(QVGUI_D_INTERNAL);
    char *text = qvgui_entry_text(d);
    const int length = ustrlen(text);
    const bool editable = d->dp != nullptr;
    switch (keycode) {
    case ALLEGRO_KEY_LEFT:
        if (d->d2 > 0)
            d->d2 = qvgui_ctrl_held() ? qvgui_word_left(text, d->d2) : d->d2 - 1;
        break;
    case ALLEGRO_KEY_RIGHT:
        if (d->d2 < length)
            d->d2 = qvgui_ctrl_held() ? qvgui_word_right(text, d->d2, length) : d->d2 + 1;
        break;
    case ALLEGRO_KEY_HOME:
        d->d2 = 0;
        break;
    case ALLEGRO_KEY_END:
        d->d2 = length;
        break;
    case ALLEGRO_KEY_DELETE:
        // The character Allegro sends after Delete (127) must not be typed.
        mark(d, QVGUI_D_INTERNAL);
        if (editable && d->d2 < length)
            uremove(text, d->d2);
        break;
    case ALLEGRO_KEY_BACKSPACE:
        mark(d, QVGUI_D_INTERNAL);
        if (editable && d->d2 > 0) {
            d->d2--;
            uremove(text, d->d2);
        }
        break;
    case ALLEGRO_KEY_ENTER:
        // With QVGUI_D_EXIT, Enter closes the dialog instead of editing.
        if (d->flags & QVGUI_D_EXIT) {
            mark(d, QVGUI_D_DIRTY);
            return QVGUI_D_CLOSE;
        }
        // A newline goes in only in a multi-line entry with room for one more character and, when
        // the buffer size is known, one more byte.
        if (multi_line && editable && length < d->d1 && (byte_limit <= 0 || ustrsizez(text) + 1 <= byte_limit)) {
            uinsert(text, d->d2, '\n');
            d->d2++;
            mark(d, QVGUI_D_DIRTY);
        }
        return QVGUI_D_O_K;
    case ALLEGRO_KEY_TAB:
        // Marked so the character that follows is not typed, and left unclaimed for the dialog.
        mark(d, QVGUI_D_INTERNAL);
        return QVGUI_D_O_K;
    default:
        return QVGUI_D_O_K;
    }
    // Each caret move and deletion ends here: the entry is redrawn and the key claimed.
    mark(d, QVGUI_D_DIRTY);
    return QVGUI_D_USED_CHAR;
}

int qvgui_entry_key_up(QVGUI_ELEMENT *d, int keycode)
{
    // Releasing Tab or Escape is left unclaimed; any other release is claimed and redraws.
    if (keycode == ALLEGRO_KEY_TAB || keycode == ALLEGRO_KEY_ESCAPE) {
        mark(d, QVGUI_D_INTERNAL);
        return QVGUI_D_O_K;
    }
    mark(d, QVGUI_D_DIRTY);
    return QVGUI_D_USED_CHAR;
}

void qvgui_entry_pointer_shape(QVGUI_ELEMENT *d, bool over)
{
    qvf_set_pointer_shape(d->display, over ? ALLEGRO_SYSTEM_MOUSE_CURSOR_EDIT : ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT);
}

// Handles the messages the text entries share; true with *answer set when msg was one of them,
// false to leave it to the caller.
bool qvgui_entry_message(int msg, QVGUI_ELEMENT *d, int c, int byte_limit, bool multi_line, int *answer)
{
    switch (msg) {
    case QVGUI_MSG_CHAR:
        d->ticks = 0; // the caret shows at once while typing
        *answer = qvgui_entry_char(d, c, byte_limit);
        return true;
    case QVGUI_MSG_KEYDOWN:
    case QVGUI_MSG_KEYREPEAT:
        d->ticks = 0;
        *answer = qvgui_entry_key(d, c, multi_line, byte_limit);
        return true;
    case QVGUI_MSG_KEYUP:
        *answer = qvgui_entry_key_up(d, c);
        return true;
    case QVGUI_MSG_GOTMOUSE:
    case QVGUI_MSG_LOSTMOUSE:
        qvgui_entry_pointer_shape(d, msg == QVGUI_MSG_GOTMOUSE);
        *answer = QVGUI_D_O_K;
        return true;
    case QVGUI_MSG_TIMER:
        d->ticks++; // the caret blinks
        *answer = QVGUI_D_REDRAW;
        return true;
    default:
        return false;
    }
}
