#include <gtest/gtest.h>

#include "core/world.h"
#include "sim/sight_lines.h"

TEST(sight_lines, each_sensor_hit_is_taken_once)
{
    world_clear();
    turtles[2].eye_target = 4;
    turtles[2].radar_target = -1;
    sight_targets first = sight_lines_take(2);
    EXPECT_EQ(first.eye, 4);
    EXPECT_EQ(first.radar, -1);
    EXPECT_EQ(turtles[2].eye_target, -1);
    sight_targets again = sight_lines_take(2);
    EXPECT_EQ(again.eye, -1);

    // A target that is no turtle slot draws nothing (and is forgotten too).
    turtles[2].radar_target = MAX_TURTLE;
    EXPECT_EQ(sight_lines_take(2).radar, -1);
    EXPECT_EQ(turtles[2].radar_target, -1);
}
