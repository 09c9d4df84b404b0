// Views: rectangles of the virtual screen with their own drawing transform
// and vanishing point; projection of points at a depth; clipping in view
// coordinates.
#pragma once

#include <allegro5/allegro.h>

struct QVF_VIEW {
    float offset_x, offset_y;
    float width, height;
    float vp_x, vp_y;
    int flags;
    float top, bottom, left, right;
    bool need_update;
    ALLEGRO_TRANSFORM transform;
};

extern ALLEGRO_TRANSFORM qvf_current_transform;

QVF_VIEW *qvf_create_view(float offset_x, float offset_y, float width, float height, float vp_x,
                          float vp_y, int flags);
void qvf_destroy_view(QVF_VIEW *view);
void qvf_adjust_view(QVF_VIEW *view, float offset_x, float offset_y, float width, float height,
                     float vp_x, float vp_y, int flags);
void qvf_set_view_focus(QVF_VIEW *view, float vp_x, float vp_y);
void qvf_select_view(QVF_VIEW *view);
QVF_VIEW *qvf_get_current_view(void);
void qvf_store_state(QVF_VIEW *out);
void qvf_restore_state(const QVF_VIEW *in);
void qvf_set_clipping_rectangle(int x, int y, int width, int height);

float qvf_project_x(float x, float z);
float qvf_project_y(float y, float z);
bool qvf_project_coordinates(float focal, float vp_x, float vp_y, float *x, float *y, float z);
float qvf_distance(float x1, float y1, float x2, float y2);
