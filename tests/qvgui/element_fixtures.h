// Shared set-up for the element procedure tests: a hand-made theme whose
// every colour can be told apart, nine-patches of solid white that tint to
// exactly their tint colour, a block font of a chosen line height whose
// glyphs are solid, and a canvas to draw elements on.
#pragma once

#include "qvgui/qvgui.h"

#include "pixel_art.h"
#include "support/test_support.h"

#include <allegro5/allegro_font.h>

#include <cstring>
#include <vector>

// A white nine-patch of content w x h; the content pixels inside
// [fixed_x, w - fixed_x) and [fixed_y, h - fixed_y) stretch, the others keep
// their size, so the minimum size is 2 * fixed_x by 2 * fixed_y (the middle
// must stay at least one pixel).
inline NINE_PATCH_BITMAP *test_white_nine_patch(int w, int h, int fixed_x = 0, int fixed_y = 0)
{
    ALLEGRO_BITMAP *image = al_create_bitmap(w + 2, h + 2);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(image);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    ALLEGRO_COLOR black = al_map_rgba(0, 0, 0, 255);
    ALLEGRO_COLOR white = al_map_rgba(255, 255, 255, 255);
    for (int x = fixed_x; x < w - fixed_x; x++)
        al_put_pixel(x + 1, 0, black);
    for (int y = fixed_y; y < h - fixed_y; y++)
        al_put_pixel(0, y + 1, black);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            al_put_pixel(x + 1, y + 1, white);
    al_restore_state(&state);
    return create_nine_patch_bitmap(image, true);
}

// A bitmap font for the characters 32..126: every glyph is a solid white
// block `glyph_w` wide and `line` high, the space a transparent one.
inline ALLEGRO_FONT *test_block_font(int line, int glyph_w = 6)
{
    const int first = 32, last = 126, count = last - first + 1;
    ALLEGRO_BITMAP *sheet = al_create_bitmap(1 + count * (glyph_w + 1), line + 2);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(sheet);
    al_clear_to_color(al_map_rgba(255, 0, 255, 255));
    for (int i = 0; i < count; i++) {
        ALLEGRO_COLOR c = i == 0 ? al_map_rgba(0, 0, 0, 0) : al_map_rgba(255, 255, 255, 255);
        int x0 = 1 + i * (glyph_w + 1);
        for (int y = 1; y <= line; y++)
            for (int x = x0; x < x0 + glyph_w; x++)
                al_put_pixel(x, y, c);
    }
    al_restore_state(&state);
    int ranges[] = {first, last};
    ALLEGRO_FONT *font = al_grab_font_from_bitmap(sheet, 1, ranges);
    al_destroy_bitmap(sheet);
    return font;
}

// Colour `slot` of theme state `state`: all twenty differ.
inline ALLEGRO_COLOR test_theme_colour(int state, int slot)
{
    return al_map_rgba(static_cast<unsigned char>(20 + 45 * state), static_cast<unsigned char>(30 + 60 * slot), 90,
                       255);
}

inline TestRGBA test_rgba(ALLEGRO_COLOR c)
{
    unsigned char r, g, b, a;
    al_unmap_rgba(c, &r, &g, &b, &a);
    return {r, g, b, a};
}

// A theme made by hand: distinct colours everywhere, a font of line height
// `line` (glyphs 6 wide) in every state, and slots left for the test to fill.
// Owns the bitmaps it is given.
struct TestTheme {
    QVGUI_THEME theme;
    ALLEGRO_FONT *font;
    std::vector<NINE_PATCH_BITMAP *> owned;

    explicit TestTheme(int line = 10)
    {
        std::memset(&theme, 0, sizeof theme);
        font = test_block_font(line);
        for (int s = 0; s < QVGUI_THEME_STATES; s++) {
            for (int i = 0; i < QVGUI_THEME_SLOTS; i++)
                theme.state[s].color[i] = test_theme_colour(s, i);
            theme.state[s].font[0] = font;
        }
    }
    ~TestTheme()
    {
        for (NINE_PATCH_BITMAP *p : owned)
            destroy_nine_patch_bitmap(p);
        al_destroy_font(font);
    }
    TestTheme(const TestTheme &) = delete;
    TestTheme &operator=(const TestTheme &) = delete;

    // Puts bitmap p into slot `slot` of the given states (all by default).
    void set_bitmap(int slot, NINE_PATCH_BITMAP *p, std::vector<int> states = {0, 1, 2, 3, 4})
    {
        owned.push_back(p);
        for (int s : states)
            theme.state[s].bitmap[slot] = p;
    }

    TestRGBA colour(int state, int slot) const { return test_rgba(theme.state[state].color[slot]); }
};

// An element at (x, y, w, h) with the given procedure and theme.
inline QVGUI_ELEMENT test_element(QVGUI_ELEMENT_PROC proc, QVGUI_THEME *theme, int x, int y, int w, int h)
{
    QVGUI_ELEMENT e;
    std::memset(&e, 0, sizeof e);
    e.proc = proc;
    e.theme = theme;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

const TestRGBA test_clear = {0, 0, 0, 0};
