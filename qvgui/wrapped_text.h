// Word-wrapped text: line feeds start new lines, and a word that would reach
// the wrap limit moves to a new line without its leading spaces.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

// Lays the text out from (left, top) with lines `limit` pixels long and, when
// draw is set, draws it left-aligned in colour (lines outside the clipping
// rectangle are skipped). Returns the height of the layout: the last line's
// top plus the line height. A null text is empty.
int qvgui_wrapped_text(ALLEGRO_FONT *font, ALLEGRO_COLOR colour, float left, float top, int limit, const char *text,
                       bool draw);
