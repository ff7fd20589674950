#include <gtest/gtest.h>

#include "core/view_controls.h"
#include "core/world.h"

namespace {

class view_controls : public ::testing::Test {
protected:
    void SetUp() override { world_clear(); }
};

void repeat(int n, void (*action)())
{
    for (int i = 0; i < n; i++)
        action();
}

} // namespace

TEST_F(view_controls, zoom_moves_in_steps_of_five_between_15_and_60)
{
    EXPECT_DOUBLE_EQ(fov, 55);
    repeat(7, zoom_in);
    EXPECT_DOUBLE_EQ(fov, 20);
    zoom_in();
    EXPECT_DOUBLE_EQ(fov, 15);
    zoom_in();
    EXPECT_DOUBLE_EQ(fov, 15);
    world_clear();
    zoom_out();
    EXPECT_DOUBLE_EQ(fov, 60);
    zoom_out();
    EXPECT_DOUBLE_EQ(fov, 60);
}

TEST_F(view_controls, rotation_wraps_past_either_half_turn)
{
    for (int i = 0; i < 72; i++)
        rotate_view(VIEW_ANGLE_STEP);
    EXPECT_DOUBLE_EQ(view_angle, 180);
    rotate_view(VIEW_ANGLE_STEP);
    EXPECT_DOUBLE_EQ(view_angle, -177.5);
    world_clear();
    for (int i = 0; i < 72; i++)
        rotate_view(-VIEW_ANGLE_STEP);
    EXPECT_DOUBLE_EQ(view_angle, -180);
    rotate_view(-VIEW_ANGLE_STEP);
    EXPECT_DOUBLE_EQ(view_angle, 177.5);
}

TEST_F(view_controls, help_and_birds_eye_toggles)
{
    hide_help();
    EXPECT_EQ(help_shown, 0);          // Escape with the help hidden keeps it hidden
    toggle_help();
    EXPECT_EQ(help_shown, 1);
    toggle_help();
    EXPECT_EQ(help_shown, 0);
    show_help();
    show_help();
    EXPECT_EQ(help_shown, 1);          // "About" only shows it
    hide_help();
    EXPECT_EQ(help_shown, 0);
    toggle_birds_eye();
    EXPECT_EQ(birds_eye, 1);
    toggle_birds_eye();
    EXPECT_EQ(birds_eye, 0);
}
