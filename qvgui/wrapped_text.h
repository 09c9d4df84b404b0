// Word-wrapped text, as the multi-line box and the text box lay it out. A
// line feed starts a new line; otherwise the text goes word by word (the
// spaces before a word and the word), and a word that would reach the wrap
// limit (x + its width + 4) goes to a new line without its leading spaces.
// A word that does not fit on an empty line stays on it.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

// Draws text with its top left at (left, top) and returns the layout's
// height (the last line's y + the line height).
int qvgui_draw_wrapped_text(const ALLEGRO_FONT *font, ALLEGRO_COLOR color, float left, float top, int wrap_limit,
                            const char *text);

// Height of the layout without drawing it.
int qvgui_wrapped_text_height(const ALLEGRO_FONT *font, int wrap_limit, const char *text);

// Where the caret stands for a cursor before character index, relative to
// the layout's top left: the left edge of that character; for the end of the
// text, after the last character; after a line feed, the start of the next
// line; among spaces dropped at a wrap, the end of the line they ended, after
// the dropped spaces before the cursor. False for an index outside the text.
bool qvgui_wrapped_text_caret(const ALLEGRO_FONT *font, int wrap_limit, const char *text, int index, int *x, int *y);
