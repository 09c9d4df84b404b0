// Layout quantities and the pointer's position on the canvas.
#include "editor/screen/layout.h"

#include "editor/app_state.h"
#include "editor/picture/avatar.h"
#include "qvf/qvf.h"

#include <algorithm>

int app_tool_strip_height(const APP_STATE *app)
{
    return app->tool_bitmap[0] ? al_get_bitmap_height(app->tool_bitmap[0]) : 0;
}

int app_palette_width(const APP_STATE *app)
{
    return app->palette_frame_bitmap ? al_get_bitmap_width(app->palette_frame_bitmap) : 0;
}

int app_face_slot_width(const APP_STATE *app)
{
    // The space left of the palette is split into four slots, one per face; a palette 72 wide on
    // the 408 virtual screen leaves 336, so slots of 84.
    return (qvf_virtual_display_width - app_palette_width(app)) / 4;
}

ALLEGRO_BITMAP *app_face_bitmap(const APP_STATE *app)
{
    return pello_avatar_face_bitmap(app->avatar, app->current_face);
}

int app_view_width(const APP_STATE *app)
{
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    // A face 40 wide shows all 40 columns; a face 100 wide shows 64 at a time.
    return face ? std::min(al_get_bitmap_width(face), APP_CANVAS_WIDTH) : APP_CANVAS_WIDTH;
}

int app_view_height(const APP_STATE *app)
{
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    return face ? std::min(al_get_bitmap_height(face), APP_CANVAS_HEIGHT) : APP_CANVAS_HEIGHT;
}

void app_clamp_view(APP_STATE *app)
{
    ALLEGRO_BITMAP *face = app_face_bitmap(app);
    // Negative for a face narrower than the canvas: a face 40 wide gives -24, and the max with 0
    // below then pins the view at 0.
    const int most_x = face ? al_get_bitmap_width(face) - APP_CANVAS_WIDTH : 0;
    const int most_y = face ? al_get_bitmap_height(face) - APP_CANVAS_HEIGHT : 0;
    app->view_x = std::max(0, std::min(app->view_x, most_x));
    app->view_y = std::max(0, std::min(app->view_y, most_y));
}

void app_scroll_view(APP_STATE *app, int dx, int dy)
{
    app->view_x += dx;
    app->view_y += dy;
    app_clamp_view(app);
}

int app_pointer_canvas_x(const APP_STATE *app)
{
    // The division truncates toward zero, so screen x from -4 to 4 all map to column 0 before the
    // view is added.
    return app->view_x + qvf_mouse_x / APP_ZOOM;
}

int app_pointer_canvas_y(const APP_STATE *app)
{
    return app->view_y + (qvf_mouse_y - app_tool_strip_height(app)) / APP_ZOOM;
}

bool app_pointer_on_canvas(const APP_STATE *app)
{
    const int t = app_tool_strip_height(app);
    // With a full view the last covered screen column is 5 * 64 - 1 = 319.
    return qvf_mouse_x >= 0 && qvf_mouse_x <= APP_ZOOM * app_view_width(app) - 1 && qvf_mouse_y >= t &&
           qvf_mouse_y <= t + APP_ZOOM * app_view_height(app) - 1;
}
