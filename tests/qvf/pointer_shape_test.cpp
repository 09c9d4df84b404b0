// The pointer's shape is set on the display only when it changes.
#include "qvf/pointer_shape.h"

#include <gtest/gtest.h>

namespace {

// Both SetUp and TearDown forget the remembered shape, so each test starts with nothing remembered
// and leaves nothing behind.
class PointerShape : public testing::Test {
protected:
    ALLEGRO_DISPLAY *display = nullptr;

    void SetUp() override
    {
        qvf_forget_pointer_shape();
        display = al_create_display(64, 64);
        ASSERT_NE(display, nullptr) << "the pointer shape tests need an X display";
    }

    void TearDown() override
    {
        qvf_forget_pointer_shape();
        if (display)
            al_destroy_display(display);
    }
};

TEST_F(PointerShape, IsSetOnlyWhenItChanges)
{
    // A call returns true only when it sets the shape; the same shape again on the same display
    // returns false.
    EXPECT_TRUE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT));
    for (int tick = 0; tick < 3; tick++)
        EXPECT_FALSE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT)) << "tick " << tick;
    EXPECT_TRUE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE));
    EXPECT_FALSE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_MOVE));
    EXPECT_TRUE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT));
}

TEST_F(PointerShape, IsSetAgainAfterBeingForgotten)
{
    EXPECT_TRUE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_EDIT));
    // Forgetting drops the remembered shape, so the same shape is set again.
    qvf_forget_pointer_shape();
    EXPECT_TRUE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_EDIT));
}

TEST_F(PointerShape, AnotherDisplayGetsItsOwnShape)
{
    ALLEGRO_DISPLAY *second = al_create_display(32, 32);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT));
    // The same shape on a different display still counts as a change.
    EXPECT_TRUE(qvf_set_pointer_shape(second, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT));
    // The remembered shape is forgotten before the second display is destroyed.
    qvf_forget_pointer_shape();
    al_destroy_display(second);
}

TEST_F(PointerShape, NoDisplayIsNoChange)
{
    // A null display returns false and is not remembered, so the next call on a real display still
    // sets the shape.
    EXPECT_FALSE(qvf_set_pointer_shape(nullptr, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT));
    EXPECT_TRUE(qvf_set_pointer_shape(display, ALLEGRO_SYSTEM_MOUSE_CURSOR_DEFAULT));
}

} // namespace
