// Builds small memory bitmaps from character pictures for the toolkit tests:
// '.' transparent, '#' opaque black, 'w' opaque white, 'r' red, 'g' green,
// 'b' blue, 'h' half-transparent black, 'x' grey.
#pragma once

#include <allegro5/allegro.h>

#include <string>
#include <vector>

inline ALLEGRO_COLOR pixel_art_color(char c)
{
    switch (c) {
    case '#': return al_map_rgba(0, 0, 0, 255);
    case 'w': return al_map_rgba(255, 255, 255, 255);
    case 'r': return al_map_rgba(255, 0, 0, 255);
    case 'g': return al_map_rgba(0, 255, 0, 255);
    case 'b': return al_map_rgba(0, 0, 255, 255);
    case 'h': return al_map_rgba(0, 0, 0, 128);
    case 'x': return al_map_rgba(128, 128, 128, 255);
    default: return al_map_rgba(0, 0, 0, 0);
    }
}

inline ALLEGRO_BITMAP *pixel_art(const std::vector<std::string> &rows)
{
    int h = static_cast<int>(rows.size());
    int w = h ? static_cast<int>(rows[0].size()) : 0;
    ALLEGRO_BITMAP *bitmap = al_create_bitmap(w, h);
    if (!bitmap)
        return nullptr;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(bitmap);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            al_put_pixel(x, y, pixel_art_color(rows[y][x]));
    al_restore_state(&state);
    return bitmap;
}

// A memory bitmap cleared to transparent black, made the target, with
// copying blending so drawn pixels can be compared exactly.
struct PixelCanvas {
    ALLEGRO_BITMAP *bitmap;
    ALLEGRO_STATE state;
    PixelCanvas(int w, int h)
    {
        bitmap = al_create_bitmap(w, h);
        al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
        al_set_target_bitmap(bitmap);
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    }
    ~PixelCanvas()
    {
        al_restore_state(&state);
        al_destroy_bitmap(bitmap);
    }
};
