// The scroll bars the text box, the multi-line box and the list scroll by:
// the scroll element placed after them in the dialog, or one made up at
// their right edge for each message.
#pragma once

#include "qvgui/dialog.h"

// The scroll element after d, when d says it has one (QVGUI_D_SCROLLBAR).
QVGUI_ELEMENT *qvgui_separate_scroll_bar(QVGUI_ELEMENT *d);

// Takes the separate bar's state into a text box: the content height
// (`aux2`) and the scroll offset (`aux3`); d gets dirty when the bar is.
void qvgui_follow_scroll_bar(QVGUI_ELEMENT *d, const QVGUI_ELEMENT *bar);

// A scroll element made up at d's right edge, `aux1` (the bar width) wide and
// as high as d, with d's theme, flags, pointer, display and root, scrolling
// over `range` pixels and now at `offset`.
QVGUI_ELEMENT qvgui_made_up_scroll_bar(const QVGUI_ELEMENT *d, int range, int offset);
