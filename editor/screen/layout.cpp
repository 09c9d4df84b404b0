// Layout quantities and the pointer's position on the canvas.
#include "editor/screen/layout.h"

#include "editor/app_state.h"
#include "editor/picture/avatar.h"
#include "qvf/qvf.h"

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
    return (qvf_virtual_display_width - app_palette_width(app)) / 4;
}

int app_face_height(const APP_STATE *app)
{
    ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(app->avatar, 0);
    return face ? al_get_bitmap_height(face) : PELLO_AVATAR_FACE_HEIGHT;
}

ALLEGRO_BITMAP *app_face_bitmap(const APP_STATE *app)
{
    return pello_avatar_face_bitmap(app->avatar, app->current_face);
}

int app_pointer_canvas_x(const APP_STATE *)
{
    return qvf_mouse_x / APP_ZOOM;
}

int app_pointer_canvas_y(const APP_STATE *app)
{
    return (qvf_mouse_y - app_tool_strip_height(app)) / APP_ZOOM;
}

bool app_pointer_on_canvas(const APP_STATE *app)
{
    const int t = app_tool_strip_height(app);
    return qvf_mouse_x >= 0 && qvf_mouse_x <= APP_ZOOM * APP_CANVAS_WIDTH - 1 && qvf_mouse_y >= t &&
           qvf_mouse_y <= t + APP_ZOOM * APP_CANVAS_HEIGHT - 1;
}
