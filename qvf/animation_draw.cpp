// Drawing animations at a tick, with the frame's placement, stretch and
// mirroring, through the projected bitmap drawing.
#include "qvf/animation.h"

#include "qvf/draw.h"
#include "qvf/view.h"

namespace {

struct Shown {
    const QVF_ANIMATION_FRAME *frame;
    ALLEGRO_BITMAP *bitmap;
    float bw, bh;
};

bool find_shown(const QVF_ANIMATION *animation, int tick, Shown *out)
{
    if (!animation || animation->frame_count <= 0)
        return false;
    out->frame = qvf_animation_get_frame(animation, tick);
    out->bitmap = qvf_animation_get_bitmap(animation, tick);
    if (!out->frame || !out->bitmap)
        return false;
    out->bw = static_cast<float>(al_get_bitmap_width(out->bitmap));
    out->bh = static_cast<float>(al_get_bitmap_height(out->bitmap));
    return out->bw > 0 && out->bh > 0;
}

struct Mirror {
    float ox, oy;
    int flip;
};

// A mirrored frame is placed mirrored about the centre of the first frame's
// box, so frames of different sizes stay in place when the whole animation is
// flipped.
Mirror mirror(const QVF_ANIMATION *animation, const QVF_ANIMATION_FRAME *f, int flags)
{
    const QVF_ANIMATION_FRAME *f0 = animation->frame[0];
    Mirror m{0.0f, 0.0f, (f->flags ^ flags) & (QVF_ANIMATION_FLIP_H | QVF_ANIMATION_FLIP_V)};
    if (m.flip & QVF_ANIMATION_FLIP_H)
        m.ox = 2.0f * (f0->x - f->x) + (f0->width - f->width);
    if (m.flip & QVF_ANIMATION_FLIP_V)
        m.oy = 2.0f * (f0->y - f->y) + (f0->height - f->height);
    return m;
}

} // namespace

void qvf_draw_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick, float x, float y,
                        float z, int flags)
{
    Shown s;
    if (!find_shown(animation, tick, &s))
        return;
    const Mirror m = mirror(animation, s.frame, flags);
    qvf_draw_scaled_bitmap(s.bitmap, color, x + s.frame->x + m.ox, y + s.frame->y + m.oy,
                           z + s.frame->z, s.frame->width, s.frame->height, m.flip);
}

void qvf_draw_scaled_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick, float x,
                               float y, float z, float scale, int flags)
{
    Shown s;
    if (!find_shown(animation, tick, &s))
        return;
    const Mirror m = mirror(animation, s.frame, flags);
    qvf_draw_scaled_bitmap(s.bitmap, color, x + scale * (s.frame->x + m.ox),
                           y + scale * (s.frame->y + m.oy), z + s.frame->z,
                           scale * s.frame->width, scale * s.frame->height, m.flip);
}

// Rotated drawing around (cx, cy) in frame units; the bitmap is drawn at
// scale_x, scale_y, or at the frame's own scale when `own_scale` is set.
static void draw_rotated(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick, float cx, float cy, float x,
                         float y, float z, float angle, bool own_scale, float scale, int flags)
{
    Shown s;
    if (!find_shown(animation, tick, &s))
        return;
    const float sx = s.frame->width / s.bw;
    const float sy = s.frame->height / s.bh;
    if (sx == 0.0f || sy == 0.0f)
        return;
    const Mirror m = mirror(animation, s.frame, flags);
    qvf_draw_scaled_rotated_bitmap(s.bitmap, color, cx / sx - s.frame->x, cy / sy - s.frame->y, x + m.ox,
                                   y + m.oy, z + s.frame->z, angle, own_scale ? sx : scale,
                                   own_scale ? sy : scale, m.flip);
}

void qvf_draw_rotated_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick, float cx,
                                float cy, float x, float y, float z, float angle, int flags)
{
    draw_rotated(animation, color, tick, cx, cy, x, y, z, angle, true, 1.0f, flags);
}

void qvf_draw_rotated_scaled_animation(QVF_ANIMATION *animation, ALLEGRO_COLOR color, int tick,
                                       float cx, float cy, float x, float y, float z, float angle,
                                       float scale, int flags)
{
    draw_rotated(animation, color, tick, cx, cy, x, y, z, angle, false, scale, flags);
}

void qvf_draw_scaled_rotated_animation_region(QVF_ANIMATION *animation, float sx0, float sy0,
                                              float sw, float sh, ALLEGRO_COLOR color, int tick,
                                              float cx, float cy, float x, float y, float z,
                                              float scale, float angle, int flags)
{
    Shown s;
    if (!find_shown(animation, tick, &s))
        return;
    const float sx = s.frame->width / s.bw;
    const float sy = s.frame->height / s.bh;
    if (sx == 0.0f || sy == 0.0f)
        return;
    const float p = qvf_project_x(1.0f, z) - qvf_project_x(0.0f, z);
    al_draw_tinted_scaled_rotated_bitmap_region(
        s.bitmap, sx0 / sx, sy0 / sy, sw / sx, sh / sy, color, cx / sx - s.frame->x,
        cy / sy - s.frame->y, qvf_project_x(x, z), qvf_project_y(y, z), sx * scale * p,
        sy * scale * p, angle, flags);
}
