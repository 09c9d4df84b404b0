// Helpers shared by the framework tests: byte streams in memory, pattern
// bitmaps, a drawing canvas with a view selected on it, and a font made of
// solid boxes whose drawing can be measured to the pixel.
#pragma once

#include "qvf/font.h"
#include "qvf/qvf.h"
#include "qvf/view.h"
#include "support/test_support.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_memfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Runs `write` on a memory file and returns the bytes it wrote.
inline std::string write_to_string(const std::function<bool(ALLEGRO_FILE *)> &write,
                                   bool *result = nullptr, size_t capacity = 1 << 20)
{
    std::vector<char> buffer(capacity);
    ALLEGRO_FILE *f = al_open_memfile(buffer.data(), static_cast<int64_t>(capacity), "wb");
    bool ok = write(f);
    if (result)
        *result = ok;
    std::string out(buffer.data(), static_cast<size_t>(al_ftell(f)));
    al_fclose(f);
    return out;
}

// A read-only memory file over `bytes`, which must outlive it. Allegro has
// no empty memory file, so an empty string reads as one byte already passed.
inline ALLEGRO_FILE *open_bytes(std::string &bytes)
{
    static char empty;
    if (bytes.empty()) {
        ALLEGRO_FILE *f = al_open_memfile(&empty, 1, "rb");
        al_fseek(f, 0, ALLEGRO_SEEK_END);
        return f;
    }
    return al_open_memfile(&bytes[0], static_cast<int64_t>(bytes.size()), "rb");
}

inline std::string le16(int v)
{
    return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

inline std::string le32(int64_t v)
{
    std::string s;
    for (int i = 0; i < 4; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

inline std::string text_float(const char *text)
{
    return std::string(1, static_cast<char>(strlen(text))) + text;
}

// A memory bitmap whose every pixel has its own colour: red = x, green = y.
inline ALLEGRO_BITMAP *make_pattern_bitmap(int w, int h)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888);
    ALLEGRO_BITMAP *b = al_create_bitmap(w, h);
    al_set_target_bitmap(b);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            al_put_pixel(x, y, al_map_rgba(x * 7 % 256, y * 11 % 256, 100, 255));
    al_restore_state(&state);
    return b;
}

inline bool same_pixels(ALLEGRO_BITMAP *a, ALLEGRO_BITMAP *b)
{
    if (al_get_bitmap_width(a) != al_get_bitmap_width(b) ||
        al_get_bitmap_height(a) != al_get_bitmap_height(b))
        return false;
    for (int y = 0; y < al_get_bitmap_height(a); y++)
        for (int x = 0; x < al_get_bitmap_width(a); x++)
            if (!(test_pixel(a, x, y) == test_pixel(b, x, y)))
                return false;
    return true;
}

// As same_pixels, allowing each channel to differ by `tolerance` (colours
// with partial alpha do not survive a PNG round trip exactly).
inline bool close_pixels(ALLEGRO_BITMAP *a, ALLEGRO_BITMAP *b, int tolerance)
{
    if (al_get_bitmap_width(a) != al_get_bitmap_width(b) ||
        al_get_bitmap_height(a) != al_get_bitmap_height(b))
        return false;
    for (int y = 0; y < al_get_bitmap_height(a); y++) {
        for (int x = 0; x < al_get_bitmap_width(a); x++) {
            TestRGBA p = test_pixel(a, x, y), q = test_pixel(b, x, y);
            if (abs(p.r - q.r) > tolerance || abs(p.g - q.g) > tolerance ||
                abs(p.b - q.b) > tolerance || abs(p.a - q.a) > tolerance)
                return false;
        }
    }
    return true;
}

// A transparent memory bitmap as drawing target, with a view of the whole
// virtual screen (same size, 1:1) selected on it.
struct TestCanvas {
    ALLEGRO_BITMAP *target = nullptr;
    QVF_VIEW *view = nullptr;
    ALLEGRO_STATE state;
    // The framework's display geometry, put back afterwards.
    int saved_geometry[6];
    float saved_scale[2];
    QVF_VIEW *saved_view;

    explicit TestCanvas(int w = 256, int h = 256)
    {
        const int geometry[6] = {qvf_virtual_display_width, qvf_virtual_display_height,
                                 qvf_display_width,         qvf_display_height,
                                 qvf_display_offset_x,      qvf_display_offset_y};
        std::copy(geometry, geometry + 6, saved_geometry);
        saved_scale[0] = qvf_display_scale_x;
        saved_scale[1] = qvf_display_scale_y;
        saved_view = qvf_current_view;
        al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER |
                                   ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        target = al_create_bitmap(w, h);
        al_set_target_bitmap(target);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        qvf_virtual_display_width = w;
        qvf_virtual_display_height = h;
        qvf_display_width = w;
        qvf_display_height = h;
        qvf_display_offset_x = qvf_display_offset_y = 0;
        qvf_display_scale_x = qvf_display_scale_y = 1.0f;
        view = qvf_create_view(0, 0, static_cast<float>(w), static_cast<float>(h), w / 2.0f,
                               h / 2.0f, 0);
        qvf_select_view(view);
    }
    ~TestCanvas()
    {
        qvf_current_view = saved_view;
        qvf_destroy_view(view);
        qvf_virtual_display_width = saved_geometry[0];
        qvf_virtual_display_height = saved_geometry[1];
        qvf_display_width = saved_geometry[2];
        qvf_display_height = saved_geometry[3];
        qvf_display_offset_x = saved_geometry[4];
        qvf_display_offset_y = saved_geometry[5];
        qvf_display_scale_x = saved_scale[0];
        qvf_display_scale_y = saved_scale[1];
        al_restore_state(&state);
        al_destroy_bitmap(target);
    }
    TestRGBA at(int x, int y) const { return test_pixel(target, x, y); }
    // Leftmost / rightmost column with any non-transparent pixel, -1 if none.
    int leftmost() const
    {
        for (int x = 0; x < al_get_bitmap_width(target); x++)
            for (int y = 0; y < al_get_bitmap_height(target); y++)
                if (at(x, y).a)
                    return x;
        return -1;
    }
    int rightmost() const
    {
        for (int x = al_get_bitmap_width(target) - 1; x >= 0; x--)
            for (int y = 0; y < al_get_bitmap_height(target); y++)
                if (at(x, y).a)
                    return x;
        return -1;
    }
    int topmost() const
    {
        for (int y = 0; y < al_get_bitmap_height(target); y++)
            for (int x = 0; x < al_get_bitmap_width(target); x++)
                if (at(x, y).a)
                    return y;
        return -1;
    }
};

// A font whose every glyph is a solid white box of the given size (the space
// too), so text width, line height and drawn positions are exact.
inline QVF_FONT *make_box_font(int glyph_width, int glyph_height, float adjust)
{
    QVF_FONT *font = static_cast<QVF_FONT *>(al_calloc(1, sizeof(QVF_FONT)));
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    font->page = al_create_bitmap(glyph_width, glyph_height);
    al_set_target_bitmap(font->page);
    al_clear_to_color(al_map_rgba(255, 255, 255, 255));
    al_restore_state(&state);
    for (int c = 0; c < 256; c++) {
        font->glyph[c].width = glyph_width;
        font->glyph[c].height = glyph_height;
        font->glyph[c].bitmap = al_create_sub_bitmap(font->page, 0, 0, glyph_width, glyph_height);
    }
    font->adjust = adjust;
    font->scale = 1.0f;
    return font;
}

// An image in the layout Allegro grabs bitmap fonts from: yellow separators,
// one 3 x 5 cell per character 32 to 126 on a magenta background, with one
// reddish pixel in the middle of each cell.
inline std::string write_bitmap_font_image(const std::string &dir, int padded_width = 0)
{
    const int cells = 95, cw = 3, ch = 5;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_NEW_BITMAP_PARAMETERS |
                               ALLEGRO_STATE_BLENDER);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    const int width = 1 + cells * (cw + 1);
    ALLEGRO_BITMAP *image = al_create_bitmap(padded_width > width ? padded_width : width, ch + 2);
    al_set_target_bitmap(image);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_clear_to_color(al_map_rgb(255, 255, 0));
    for (int i = 0; i < cells; i++) {
        const int x0 = 1 + i * (cw + 1);
        for (int y = 1; y <= ch; y++)
            for (int x = x0; x < x0 + cw; x++)
                al_put_pixel(x, y, al_map_rgb(255, 0, 255));
        al_put_pixel(x0 + 1, 3, al_map_rgb(200, 10, 10));
    }
    std::string name = dir + "/bitmap_font.png";
    al_save_bitmap(name.c_str(), image);
    al_destroy_bitmap(image);
    al_restore_state(&state);
    return name;
}

