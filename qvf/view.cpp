// Views of the virtual screen, the projection towards a vanishing point and
// clipping in view coordinates.
#include "qvf/view.h"

#include "qvf/qvf.h"

#include <math.h>

// Copy of the selected view's transform; clipping maps view coordinates to the display through it.
ALLEGRO_TRANSFORM qvf_current_transform;

static void set_fields(QVF_VIEW *view, float offset_x, float offset_y, float width, float height,
                       float vp_x, float vp_y, int flags)
{
    view->offset_x = offset_x;
    view->offset_y = offset_y;
    view->width = width;
    view->height = height;
    view->vp_x = vp_x;
    view->vp_y = vp_y;
    view->flags = flags;
    // Any geometry change marks the transform stale; qvf_select_view rebuilds it lazily.
    view->need_update = true;
}

QVF_VIEW *qvf_create_view(float offset_x, float offset_y, float width, float height, float vp_x,
                          float vp_y, int flags)
{
    QVF_VIEW *view = static_cast<QVF_VIEW *>(al_calloc(1, sizeof(QVF_VIEW)));
    if (!view)
        return nullptr;
    set_fields(view, offset_x, offset_y, width, height, vp_x, vp_y, flags);
    al_identity_transform(&view->transform);
    return view;
}

void qvf_destroy_view(QVF_VIEW *view)
{
    al_free(view);
}

void qvf_adjust_view(QVF_VIEW *view, float offset_x, float offset_y, float width, float height,
                     float vp_x, float vp_y, int flags)
{
    if (view)
        set_fields(view, offset_x, offset_y, width, height, vp_x, vp_y, flags);
}

// Projection reads vp_x and vp_y directly, so the transform is not marked stale.
void qvf_set_view_focus(QVF_VIEW *view, float vp_x, float vp_y)
{
    if (!view)
        return;
    view->vp_x = vp_x;
    view->vp_y = vp_y;
}

// Fits the virtual screen of qvf_virtual_display_width by height into the view's rectangle. It
// then maps the result onto the display through the display offset and scale.
static void update_view(QVF_VIEW *view)
{
    const double vw = qvf_virtual_display_width;
    const double vh = qvf_virtual_display_height;
    const double w = view->width, h = view->height;
    double sx, sy;
    float cx = 0.0f, cy = 0.0f;

    // Without QVF_FORCE_ASPECT, or with a zero width, the axes scale independently and the virtual
    // screen fills the view exactly.
    if (!(view->flags & QVF_FORCE_ASPECT) || vw <= 0 || w <= 0) {
        sx = vw > 0 ? w / vw : 0.0;
        sy = vh > 0 ? h / vh : 0.0;
    } else {
        const double r = vh / vw;
        const double q = h / w;
        const bool fill = (view->flags & QVF_FILL_SCREEN) != 0;
        // r and q are height over width of the virtual screen and of the view. Fitting keeps the
        // whole screen visible; QVF_FILL_SCREEN covers the view instead. Example: a 640x480 screen
        // (r 0.75) in a 1000x500 view (q 0.5), fitted: q <= r, so sx = sy = 500/480 and cx = (1000
        // - 666.7) / 2 = 166.7.
        if (fill ? q > r : q <= r) {
            cx = static_cast<float>((w - h / r) * 0.5);
            sx = (h / r) / vw;
            sy = h / vh;
        } else {
            // Width decides the scale here, and cy centres the screen vertically.
            cy = static_cast<float>((h - w * r) * 0.5);
            sx = w / vw;
            sy = (w * r) / vh;
        }
    }

    const double dsx = qvf_display_scale_x, dsy = qvf_display_scale_y;
    al_build_transform(&view->transform,
                       static_cast<float>(qvf_display_offset_x + (view->offset_x + cx) * dsx),
                       static_cast<float>(qvf_display_offset_y + (view->offset_y + cy) * dsy),
                       static_cast<float>(sx * dsx), static_cast<float>(sy * dsy), 0.0f);

    // The side margins widen the horizontal bounds. In the example above, left = -166.7 / 1.0417 =
    // -160 and right = 800.
    if (sx != 0.0) {
        view->left = static_cast<float>(-cx / sx);
        view->right = static_cast<float>(vw + cx / sx);
        view->top = 0.0f;
        view->bottom = static_cast<float>(vh);
    } else {
        view->left = 0.0f;
        view->right = static_cast<float>(vw);
        view->top = static_cast<float>(sy != 0.0 ? -cy / sy : 0.0);
        view->bottom = static_cast<float>(sy != 0.0 ? vh + cy / sy : vh);
    }
    view->need_update = false;
}

void qvf_select_view(QVF_VIEW *view)
{
    if (!view)
        view = qvf_default_view;
    if (!view)
        return;
    qvf_current_view = view;
    if (view->need_update)
        update_view(view);
    qvf_current_transform = view->transform;
    // Without a target bitmap, only qvf_current_transform is set; it is applied at a later
    // selection.
    if (al_get_target_bitmap())
        al_use_transform(&qvf_current_transform);
    // Zero width and height reset clipping to the view's full bounds.
    qvf_set_clipping_rectangle(0, 0, 0, 0);
}

QVF_VIEW *qvf_get_current_view(void)
{
    return qvf_current_view;
}

// Copies the whole struct, including the transform and need_update. Restore writes into whichever
// view is current at that time.
void qvf_store_state(QVF_VIEW *out)
{
    if (out && qvf_current_view)
        *out = *qvf_current_view;
}

void qvf_restore_state(const QVF_VIEW *in)
{
    if (in && qvf_current_view)
        *qvf_current_view = *in;
}

void qvf_set_clipping_rectangle(int x, int y, int width, int height)
{
    const QVF_VIEW *view = qvf_current_view;
    if (!view || !al_get_target_bitmap())
        return;
    // Only the left edge is clamped to the view.
    if (x < view->left)
        x = static_cast<int>(view->left);
    float x1, y1, x2, y2;
    if (width != 0 && height != 0) {
        x1 = x;
        y1 = y;
        x2 = static_cast<float>(x + width);
        y2 = static_cast<float>(y + height);
    } else {
        x1 = view->left;
        y1 = view->top;
        x2 = view->right;
        y2 = view->bottom;
    }
    al_transform_coordinates(&qvf_current_transform, &x1, &y1);
    al_transform_coordinates(&qvf_current_transform, &x2, &y2);
    // The transform is built with no rotation, so the corner differences give the size in display
    // pixels.
    al_set_clipping_rectangle(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                              static_cast<int>(y2 - y1));
}

// The focal distance equals the virtual width. Example: width 640, vp_x 320, x 0 and z 640 give
// 320 + (-320) * 640 / 1280 = 160.
float qvf_project_x(float x, float z)
{
    const float d = static_cast<float>(qvf_virtual_display_width);
    const float s = d + z;
    // A point at or behind the eye returns -65536, far off screen. With no current view, x is
    // returned unprojected.
    if (s <= 0 || !qvf_current_view)
        return s <= 0 ? -65536.0f : x;
    return qvf_current_view->vp_x + (x - qvf_current_view->vp_x) * d / s;
}

float qvf_project_y(float y, float z)
{
    // Uses the width as focal distance for y as well, so both axes shrink alike.
    const float d = static_cast<float>(qvf_virtual_display_width);
    const float s = d + z;
    if (s <= 0 || !qvf_current_view)
        return s <= 0 ? -65536.0f : y;
    return qvf_current_view->vp_y + (y - qvf_current_view->vp_y) * d / s;
}

bool qvf_project_coordinates(float focal, float vp_x, float vp_y, float *x, float *y, float z)
{
    const float s = focal + z;
    // Returns false and leaves *x and *y untouched for a point at or behind the eye; either
    // pointer may be null.
    if (s <= 0)
        return false;
    if (x)
        *x = vp_x + (*x - vp_x) * focal / s;
    if (y)
        *y = vp_y + (*y - vp_y) * focal / s;
    return true;
}

float qvf_distance(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    return sqrtf(dx * dx + dy * dy);
}
