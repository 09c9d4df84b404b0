// What the single-line entry and the multi-line box share: typing, the
// editing keys, word moves and the pointer's cursor shape.
#pragma once

#include "qvgui/dialog.h"

// The element's text; an empty text for a null one.
char *qvgui_entry_text(QVGUI_ELEMENT *d);

// Makes sure the text ends inside its buffer when the buffer's size is
// known (byte_limit above 0): a buffer holding no zero byte is cut at its
// last byte. Only the buffer's own bytes are read or written.
void qvgui_entry_keep_in_buffer(QVGUI_ELEMENT *d, int byte_limit);

// Typing character c at the cursor (QVGUI_MSG_CHAR).
int qvgui_entry_char(QVGUI_ELEMENT *d, int c, int byte_limit);

// A key going down or repeating (QVGUI_MSG_KEYDOWN, QVGUI_MSG_KEYREPEAT).
// The multi-line box inserts a line feed for Enter (within byte_limit).
int qvgui_entry_key(QVGUI_ELEMENT *d, int keycode, bool multi_line, int byte_limit);

// A key going up (QVGUI_MSG_KEYUP).
int qvgui_entry_key_up(QVGUI_ELEMENT *d, int keycode);

// The edit cursor shape over the entry, the default one elsewhere.
void qvgui_entry_pointer_shape(QVGUI_ELEMENT *d, bool over);

// The messages the entry and the box answer alike: typing (CHAR, with
// byte_limit), the editing keys (KEYDOWN, KEYREPEAT, KEYUP), the pointer's
// shape (GOTMOUSE, LOSTMOUSE) and the caret's blink (TIMER). True with the
// answer in *answer for those; false for any other message.
bool qvgui_entry_message(int msg, QVGUI_ELEMENT *d, int c, int byte_limit, bool multi_line, int *answer);

// Word moves from a cursor position over a text of length characters.
int qvgui_word_left(const char *text, int cursor);
int qvgui_word_right(const char *text, int cursor, int length);
