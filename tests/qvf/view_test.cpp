// Views: transform, visible area, projection and clipping, checked on a
// memory bitmap standing in for the window.
#include "qvf/qvf.h"
#include "qvf/view.h"

#include <gtest/gtest.h>

namespace {

class Views : public testing::Test {
protected:
    ALLEGRO_BITMAP *window = nullptr;

    void SetUp() override
    {
        // A 408 × 424 virtual screen with no offset and scale 1 makes the base transform the
        // identity, so view transforms can be checked in virtual units.
        qvf_virtual_display_width = 408;
        qvf_virtual_display_height = 424;
        qvf_display_offset_x = qvf_display_offset_y = 0;
        qvf_display_scale_x = qvf_display_scale_y = 1.0f;
        window = al_create_bitmap(408, 424);
        al_set_target_bitmap(window);
        // The default view fills the whole window, with its focus at the centre (204, 212).
        qvf_default_view = qvf_create_view(0, 0, 408, 424, 204, 212, QVF_FORCE_ASPECT);
        ASSERT_NE(qvf_default_view, nullptr);
        qvf_select_view(nullptr);
    }

    void TearDown() override
    {
        // The current-view pointer is cleared before the default view is freed, so the global
        // never refers to a destroyed view between tests.
        qvf_current_view = nullptr;
        qvf_destroy_view(qvf_default_view);
        qvf_default_view = nullptr;
        al_set_target_bitmap(nullptr);
        al_destroy_bitmap(window);
    }

    // Applies the transform stored in the view as of its last selection; a later adjust does not
    // show here until the view is selected again.
    static void map(const QVF_VIEW *view, float *x, float *y) { al_transform_coordinates(&view->transform, x, y); }
};

TEST_F(Views, SelectingNullSelectsTheDefaultView)
{
    EXPECT_EQ(qvf_get_current_view(), qvf_default_view);
    EXPECT_FALSE(qvf_default_view->need_update);
    float x = 100, y = 50;
    map(qvf_default_view, &x, &y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 50);
}

TEST_F(Views, DefaultViewUsesTheBaseTransform)
{
    // The default view is built on the base transform. The corner (408, 424) maps to 440 + 408 ×
    // 1039/408 = 1479 and 424 × 1080/424 = 1080. need_update forces the recomputation on
    // selection.
    qvf_display_offset_x = 440;
    qvf_display_scale_x = static_cast<float>(1039.0 / 408);
    qvf_display_scale_y = static_cast<float>(1080.0 / 424);
    qvf_default_view->need_update = true;
    qvf_select_view(qvf_default_view);
    float x = 408, y = 424;
    map(qvf_default_view, &x, &y);
    EXPECT_NEAR(x, 1479, 1e-3);
    EXPECT_NEAR(y, 1080, 1e-3);
}

TEST_F(Views, HalfSizeViewOnTheRight)
{
    // 204 × 212 keeps the 408 × 424 aspect exactly at half scale, so no bars appear and the
    // visible area stays 0 to 408.
    QVF_VIEW *view = qvf_create_view(204, 0, 204, 212, 102, 106, QVF_FORCE_ASPECT);
    qvf_select_view(view);
    float x = 0, y = 0;
    map(view, &x, &y);
    EXPECT_NEAR(x, 204, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    x = 408, y = 424; // the far corner of the view's own virtual screen
    map(view, &x, &y);
    EXPECT_NEAR(x, 408, 1e-3);
    EXPECT_NEAR(y, 212, 1e-3);
    EXPECT_NEAR(view->left, 0, 1e-3);
    EXPECT_NEAR(view->right, 408, 1e-3);
    qvf_select_view(nullptr);
    qvf_destroy_view(view);
}

TEST_F(Views, WideViewGetsPillars)
{
    QVF_VIEW *view = qvf_create_view(0, 0, 408, 300, 204, 150, QVF_FORCE_ASPECT);
    qvf_select_view(view);
    // The height limits the scale to 300/424. The content is 408 × 0.7075 ≈ 288.7 wide, leaving ≈
    // 59.66 on each side. In virtual units that margin is 59.66 / 0.7075 ≈ 84.32, which widens
    // left and right.
    const double cx = (408 - 300 * 408.0 / 424) / 2; // ~59.66
    const double s = 300.0 / 424;                     // ~0.7075
    float x = 0, y = 0;
    map(view, &x, &y);
    EXPECT_NEAR(x, cx, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    x = 408, y = 424;
    map(view, &x, &y);
    EXPECT_NEAR(x, cx + 408 * s, 1e-3);
    EXPECT_NEAR(y, 300, 1e-3);
    EXPECT_NEAR(view->left, -cx / s, 1e-2); // ~-84.32
    EXPECT_NEAR(view->right, 408 + cx / s, 1e-2);
    EXPECT_FLOAT_EQ(view->top, 0);
    EXPECT_FLOAT_EQ(view->bottom, 424);
    qvf_select_view(nullptr);
    qvf_destroy_view(view);
}

TEST_F(Views, TallViewGetsBarsAboveAndBelow)
{
    QVF_VIEW *view = qvf_create_view(0, 0, 204, 424, 0, 0, QVF_FORCE_ASPECT);
    qvf_select_view(view);
    // The width limits the scale to 204/408 = 0.5. The content is 212 high, leaving bars of 106
    // above and below. Left and right stay at the screen edges.
    const double cy = (424 - 204 * 424.0 / 408) / 2;
    float x = 0, y = 0;
    map(view, &x, &y);
    EXPECT_NEAR(y, cy, 1e-3);
    EXPECT_FLOAT_EQ(view->left, 0);
    EXPECT_FLOAT_EQ(view->right, 408);
    qvf_select_view(nullptr);
    qvf_destroy_view(view);
}

TEST_F(Views, StretchedViewWithoutAspect)
{
    // Without QVF_FORCE_ASPECT each axis is scaled on its own (204/408 and 106/424) and then
    // offset, so the far corner lands on (214, 126).
    QVF_VIEW *view = qvf_create_view(10, 20, 204, 106, 0, 0, 0);
    qvf_select_view(view);
    float x = 408, y = 424;
    map(view, &x, &y);
    EXPECT_NEAR(x, 10 + 204, 1e-3);
    EXPECT_NEAR(y, 20 + 106, 1e-3);
    qvf_select_view(nullptr);
    qvf_destroy_view(view);
}

TEST_F(Views, AdjustTakesEffectAtTheNextSelection)
{
    QVF_VIEW *view = qvf_create_view(0, 0, 408, 424, 0, 0, 0);
    qvf_select_view(view);
    qvf_adjust_view(view, 100, 0, 408, 424, 0, 0, 0);
    EXPECT_TRUE(view->need_update);
    float x = 0, y = 0;
    map(view, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3) << "the transform is stale until reselected";
    qvf_select_view(view);
    x = 0, y = 0;
    map(view, &x, &y);
    EXPECT_NEAR(x, 100, 1e-3);
    qvf_select_view(nullptr);
    qvf_destroy_view(view);
}

TEST_F(Views, StoreAndRestoreCopyTheCurrentView)
{
    // The saved copy of the current (default) view is written back into it by restore, which
    // undoes the focus change.
    QVF_VIEW saved;
    qvf_store_state(&saved);
    qvf_set_view_focus(qvf_default_view, 1, 2);
    EXPECT_FLOAT_EQ(qvf_default_view->vp_x, 1);
    qvf_restore_state(&saved);
    EXPECT_FLOAT_EQ(qvf_default_view->vp_x, 204);
    EXPECT_FLOAT_EQ(qvf_default_view->vp_y, 212);
}

TEST_F(Views, Projection)
{
    EXPECT_FLOAT_EQ(qvf_project_x(10, 0), 10);
    EXPECT_FLOAT_EQ(qvf_project_y(10, 0), 10);
    // Perspective pulls points toward the focus by f/(f + z) with f = 408. At z = 408 the factor
    // is one half: 204 - 204/2 = 102, and 212 - 212/2 = 106.
    EXPECT_FLOAT_EQ(qvf_project_x(0, 408), 102);  // halfway to vp_x = 204
    EXPECT_FLOAT_EQ(qvf_project_y(0, 408), 106);  // the focal length is the width for both axes
    // At z = -408 and at -500 the projection returns -65536 instead of a coordinate.
    EXPECT_FLOAT_EQ(qvf_project_x(10, -408), -65536);
    EXPECT_FLOAT_EQ(qvf_project_y(10, -500), -65536);

    float x = 0, y = 0;
    EXPECT_TRUE(qvf_project_coordinates(100, 50, 50, &x, &y, 100));
    EXPECT_FLOAT_EQ(x, 25);
    EXPECT_FLOAT_EQ(y, 25);
    // A null output pointer is accepted. With a negative last argument the call returns false and
    // leaves the outputs unchanged.
    EXPECT_TRUE(qvf_project_coordinates(100, 50, 50, nullptr, &y, 100));
    x = 3;
    EXPECT_FALSE(qvf_project_coordinates(100, 50, 50, &x, &y, -100));
    EXPECT_FLOAT_EQ(x, 3);
    // A 3-4-5 triangle: the distance from (1, 1) to (4, 5) is 5.
    EXPECT_FLOAT_EQ(qvf_distance(1, 1, 4, 5), 5);
}

TEST_F(Views, ClippingRectangle)
{
    // The clip is given in virtual units and scaled by 0.5 to window pixels, so (10, 20, 100, 50)
    // becomes (5, 10, 50, 25). A zero width or height selects the whole visible area, 408 × 0.5 by
    // 424 × 0.5.
    qvf_display_scale_x = qvf_display_scale_y = 0.5f;
    qvf_default_view->need_update = true;
    qvf_select_view(nullptr);

    struct {
        int x, y, w, h;
        int cx, cy, cw, ch;
    } cases[] = {
        {10, 20, 100, 50, 5, 10, 50, 25},
        {0, 0, 0, 0, 0, 0, 204, 212},     // zero size: the whole visible area
        {0, 0, 0, 100, 0, 0, 204, 212},   // a zero width alone is enough
        {-50, 0, 100, 100, 0, 0, 50, 50}, // x moves to the left edge, the width stays
    };
    for (const auto &c : cases) {
        qvf_set_clipping_rectangle(c.x, c.y, c.w, c.h);
        int x, y, w, h;
        al_get_clipping_rectangle(&x, &y, &w, &h);
        EXPECT_EQ(x, c.cx);
        EXPECT_EQ(y, c.cy);
        EXPECT_EQ(w, c.cw);
        EXPECT_EQ(h, c.ch);
    }
}

} // namespace
