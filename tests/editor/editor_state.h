// An editor on memory bitmaps for the tests: an APP_STATE with a blank
// avatar, the two canvases and small interface bitmaps of the real layout
// (a 32-pixel tool strip, an 88-pixel palette column, a 64 x 256 palette),
// and helpers that set the framework's pointer and buttons and run ticks.
#pragma once

#include "editor/app_state.h"
#include "editor/screen/canvas.h"
#include "editor/picture/avatar.h"
#include "editor/screen/layout.h"
#include "editor/picture/undo.h"
#include "qvf/qvf.h"
#include "support/test_support.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#define TEST_LEFT 0
#define TEST_RIGHT 1

inline ALLEGRO_COLOR test_rgba(int r, int g, int b, int a = 255)
{
    return al_map_rgba(r, g, b, a);
}

inline TestRGBA test_rgba8(ALLEGRO_COLOR c)
{
    TestRGBA p;
    al_unmap_rgba(c, &p.r, &p.g, &p.b, &p.a);
    return p;
}

// Fills a rectangle of a bitmap with a colour, replacing what was there.
inline void test_fill(ALLEGRO_BITMAP *bitmap, int x, int y, int w, int h, ALLEGRO_COLOR c)
{
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER | ALLEGRO_STATE_TRANSFORM);
    al_set_target_bitmap(bitmap);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_draw_filled_rectangle(x, y, x + w, y + h, c);
    al_restore_state(&state);
}

inline ALLEGRO_BITMAP *test_bitmap(int w, int h, ALLEGRO_COLOR c)
{
    ALLEGRO_BITMAP *b = al_create_bitmap(w, h);
    if (b)
        test_fill(b, 0, 0, w, h, c);
    return b;
}

// Rows of '#' (any alpha) and '.' (transparent) for the rectangle
// (x, y, w, h) of a bitmap.
inline std::string test_picture(ALLEGRO_BITMAP *bitmap, int x, int y, int w, int h)
{
    std::string s;
    for (int r = y; r < y + h; r++) {
        for (int c = x; c < x + w; c++)
            s += test_pixel(bitmap, c, r).a ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Every pixel of a bitmap as RGBA bytes, row by row.
inline std::string test_pixels(ALLEGRO_BITMAP *bitmap)
{
    std::string s;
    for (int y = 0; y < al_get_bitmap_height(bitmap); y++)
        for (int x = 0; x < al_get_bitmap_width(bitmap); x++) {
            const TestRGBA p = test_pixel(bitmap, x, y);
            s += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
        }
    return s;
}

// Number of pixels that are not transparent.
inline int test_painted(ALLEGRO_BITMAP *bitmap)
{
    int n = 0;
    for (int y = 0; y < al_get_bitmap_height(bitmap); y++)
        for (int x = 0; x < al_get_bitmap_width(bitmap); x++)
            n += test_pixel(bitmap, x, y).a != 0;
    return n;
}

class EditorState : public testing::Test {
protected:
    APP_STATE app;
    int saved_virtual_width = 0, saved_virtual_height = 0;
    ALLEGRO_COLOR saved_white, saved_black;
    static const int T = 32; // tool strip height
    static const int P = 88; // palette column width
    static const int S = (408 - P) / 4;

    void SetUp() override
    {
        memset(&app, 0, sizeof(app));
        saved_virtual_width = qvf_virtual_display_width;
        saved_virtual_height = qvf_virtual_display_height;
        qvf_virtual_display_width = APP_VIRTUAL_WIDTH;
        qvf_virtual_display_height = APP_VIRTUAL_HEIGHT;
        saved_white = qvf_color_white;
        saved_black = qvf_color_black;
        qvf_color_white = al_map_rgb(255, 255, 255);
        qvf_color_black = al_map_rgb(0, 0, 0);
        for (int i = 0; i < APP_TOOL_COUNT; i++)
            app.tool_bitmap[i] = test_bitmap(APP_VIRTUAL_WIDTH, T, test_rgba(40 + i, 40, 48));
        app.palette_frame_bitmap = test_bitmap(P, 322, test_rgba(56, 60, 72));
        // The palette: magenta (transparent) in the top left 8 x 8 swatch,
        // red in the rest of the first row of swatches, blue below.
        app.palette_bitmap = test_bitmap(64, 256, test_rgba(0, 0, 255));
        test_fill(app.palette_bitmap, 0, 0, 64, 8, test_rgba(255, 0, 0));
        test_fill(app.palette_bitmap, 0, 0, 8, 8, test_rgba(255, 0, 255));
        app.background_bitmap = test_bitmap(10, 10, test_rgba(204, 204, 204));
        test_fill(app.background_bitmap, 5, 0, 5, 5, test_rgba(153, 153, 153));
        test_fill(app.background_bitmap, 0, 5, 5, 5, test_rgba(153, 153, 153));
        app.canvas = test_bitmap(64, 58, al_map_rgba(0, 0, 0, 0));
        app.display_canvas = test_bitmap(64, 58, al_map_rgba(0, 0, 0, 0));
        app.avatar = pello_create_blank_avatar();
        ASSERT_NE(app.avatar, nullptr);
        ASSERT_NE(app.canvas, nullptr);
        memset(qvf_key, 0, sizeof(qvf_key));
        memset(qvf_mouse_button, 0, sizeof(qvf_mouse_button));
        // A fresh undo history in the test home's temporary directory.
        if (!qvf_temp_path)
            qvf_temp_path = al_get_standard_path(ALLEGRO_TEMP_PATH);
        undo_remove_history();
        undo_reset(&app);
        redo_reset();
        // F1 opens the manual: a stand-in xdg-open keeps browsers away.
        static const std::string stub_dir = [] {
            const std::string dir = test_make_temp_dir("xdg-stub");
            test_write_file(dir + "/xdg-open", "#!/bin/sh\nexit 0\n");
            chmod((dir + "/xdg-open").c_str(), 0755);
            const char *path = getenv("PATH");
            setenv("PATH", (dir + ":" + (path ? path : "")).c_str(), 1);
            return dir;
        }();
        // Away from everything: below the palette column, right of the
        // preview row.
        qvf_mouse_x = 400;
        qvf_mouse_y = 340;
    }

    void TearDown() override
    {
        app_unselect(&app);
        undo_remove_history();
        undo_reset(&app);
        redo_reset();
        pello_destroy_avatar(app.avatar);
        ALLEGRO_BITMAP *bitmaps[] = {app.palette_frame_bitmap, app.palette_bitmap, app.background_bitmap,
                                     app.canvas, app.display_canvas, app.clipboard, app.grid_bitmap};
        for (ALLEGRO_BITMAP *b : bitmaps)
            if (b)
                al_destroy_bitmap(b);
        for (ALLEGRO_BITMAP *b : app.tool_bitmap)
            if (b)
                al_destroy_bitmap(b);
        memset(qvf_key, 0, sizeof(qvf_key));
        memset(qvf_mouse_button, 0, sizeof(qvf_mouse_button));
        qvf_virtual_display_width = saved_virtual_width;
        qvf_virtual_display_height = saved_virtual_height;
        qvf_color_white = saved_white;
        qvf_color_black = saved_black;
    }

    ALLEGRO_BITMAP *face(int i = -1) { return pello_avatar_face_bitmap(app.avatar, i < 0 ? app.current_face : i); }

    // The pointer over the middle of canvas pixel (x, y).
    void point_at(int x, int y)
    {
        qvf_mouse_x = x * 5 + 2;
        qvf_mouse_y = T + y * 5 + 2;
    }

    void tick() { app_logic(&app); }

    // Presses `button` over the first point, moves through the others one
    // tick each and lets go over the last one.
    void drag(int button, const std::vector<std::pair<int, int>> &points)
    {
        point_at(points.front().first, points.front().second);
        qvf_mouse_button[button] = true;
        tick(); // the press
        for (const auto &p : points) {
            point_at(p.first, p.second);
            tick();
        }
        qvf_mouse_button[button] = false;
        tick(); // the release
    }

    void drag(int button, int x0, int y0, int x1, int y1) { drag(button, {{x0, y0}, {x1, y1}}); }

    // Holds `keys` for one interface tick.
    void press_keys(const std::vector<int> &keys)
    {
        for (int k : keys)
            qvf_key[k] = true;
        tick();
    }
};
