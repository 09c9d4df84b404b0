// Drawing elements into a memory bitmap and reading back what they drew, for
// the element procedure tests. The default theme draws with Allegro's
// built-in font: 8 pixels a character, 8 pixels a line.
#pragma once

#include "qvgui/qvgui.h"
#include "support/test_support.h"

#include <allegro5/allegro.h>

#include <algorithm>
#include <climits>

// A memory bitmap made the target, cleared to one colour, with the caller's
// target given back at the end.
struct ElementCanvas {
    ALLEGRO_BITMAP *bitmap;
    ALLEGRO_STATE state;
    ElementCanvas(int w, int h, ALLEGRO_COLOR background = al_map_rgb(0, 0, 255))
    {
        bitmap = al_create_bitmap(w, h);
        al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
        al_set_target_bitmap(bitmap);
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
        al_clear_to_color(background);
    }
    ~ElementCanvas()
    {
        al_restore_state(&state);
        al_destroy_bitmap(bitmap);
    }
    ElementCanvas(const ElementCanvas &) = delete;
    ElementCanvas &operator=(const ElementCanvas &) = delete;

    void clear(ALLEGRO_COLOR background = al_map_rgb(0, 0, 255))
    {
        al_set_clipping_rectangle(0, 0, al_get_bitmap_width(bitmap), al_get_bitmap_height(bitmap));
        al_clear_to_color(background);
    }

    int draw(QVGUI_ELEMENT *e)
    {
        int answer = qvgui_object_message(e, QVGUI_MSG_DRAW, 0);
        al_set_clipping_rectangle(0, 0, al_get_bitmap_width(bitmap), al_get_bitmap_height(bitmap));
        return answer;
    }

    TestRGBA at(int x, int y) const { return test_pixel(bitmap, x, y); }
};

// The box around every pixel of one colour in a region; empty (min > max)
// when there is none.
struct InkBox {
    int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
    int count = 0;
    bool empty() const { return count == 0; }
};

inline InkBox find_ink(ALLEGRO_BITMAP *bitmap, TestRGBA color, int x0, int y0, int x1, int y1)
{
    InkBox box;
    x1 = std::min(x1, al_get_bitmap_width(bitmap));
    y1 = std::min(y1, al_get_bitmap_height(bitmap));
    for (int y = std::max(y0, 0); y < y1; y++) {
        for (int x = std::max(x0, 0); x < x1; x++) {
            if (test_pixel(bitmap, x, y) == color) {
                box.count++;
                box.min_x = std::min(box.min_x, x);
                box.min_y = std::min(box.min_y, y);
                box.max_x = std::max(box.max_x, x);
                box.max_y = std::max(box.max_y, y);
            }
        }
    }
    return box;
}

inline TestRGBA rgba(int r, int g, int b, int a = 255)
{
    return TestRGBA{static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                    static_cast<unsigned char>(a)};
}

inline ALLEGRO_COLOR colour(TestRGBA c)
{
    return al_map_rgba(c.r, c.g, c.b, c.a);
}

// An element on its own (with the zero element after it), with the default
// theme.
struct LoneElement {
    QVGUI_ELEMENT e[2] = {};
    LoneElement(QVGUI_ELEMENT_PROC proc, int x, int y, int w, int h)
    {
        e[0].proc = proc;
        e[0].x = x;
        e[0].y = y;
        e[0].w = w;
        e[0].h = h;
        e[0].theme = qvgui_get_default_theme();
        e[0].root = e;
    }
    QVGUI_ELEMENT *operator->() { return &e[0]; }
    QVGUI_ELEMENT *get() { return &e[0]; }
};
