// Themes: for each of five visual states, up to four nine-patch bitmaps,
// four colours and four fonts, read from small INI files on top of the
// built-in default theme.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include "qvgui/nine_patch.h"

#define QVGUI_THEME_STATE_NORMAL 0
#define QVGUI_THEME_STATE_FOCUS 1
#define QVGUI_THEME_STATE_SELECTED 2
#define QVGUI_THEME_STATE_DISABLED 3
#define QVGUI_THEME_STATE_HIGHLIGHT 4

#define QVGUI_THEME_STATES 5
#define QVGUI_THEME_SLOTS 4

struct QVGUI_THEME_STATE {
    NINE_PATCH_BITMAP *bitmap[QVGUI_THEME_SLOTS];
    ALLEGRO_COLOR color[QVGUI_THEME_SLOTS];
    ALLEGRO_FONT *font[QVGUI_THEME_SLOTS]; // font i > 0 is the fallback of font i - 1
};

struct QVGUI_THEME {
    QVGUI_THEME_STATE state[QVGUI_THEME_STATES];
    NINE_PATCH_BITMAP *own_bitmap; // the default theme's frame (loaded themes hold a copy)
};

// Null when the file cannot be read, memory runs out, or the reference table
// has no room left to register the slots the theme shares with the default
// theme.
QVGUI_THEME *qvgui_load_theme(const char *filename, int font_size);
void qvgui_destroy_theme(QVGUI_THEME *theme);
QVGUI_THEME *qvgui_get_default_theme(void);
// The default theme if it has been made, else null (nothing is built).
QVGUI_THEME *qvgui_get_default_theme_if_made(void);
void qvgui_get_theme_state(const ALLEGRO_CONFIG *config, const char *section, QVGUI_THEME_STATE *state,
                           const ALLEGRO_PATH *path);
