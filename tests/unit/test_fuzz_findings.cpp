// Regression cases for faults the fuzz targets found. Some of them only show
// as undefined behaviour, so they fail in the sanitizer build of the tests.
#include <cmath>

#include "sim/coins.h"
#include "sim/world_frame.h"
#include "world_fixture.h"

using fuzz_findings = world_test;

// A turtle driven far off the field, or to a non-finite place, made the coin
// grid's cell index overflow an int in every frame's coin watch.
TEST_F(fuzz_findings, coin_watch_of_a_turtle_far_off_the_field)
{
    connect_client(0, place(0, 0, 0));
    coins_reset();
    ASSERT_EQ(command(0, "O B"), "OK @ 0 0\n");
    ASSERT_EQ(command(0, "O S"), "OK @ 0 0\n"); // a coin under the turtle
    for (double far : {4e96, -4e96, 1e308, std::nan("")}) {
        turtles[0].path[0] = {far, far};
        world_frame({});
        EXPECT_EQ(coin_nearest(0).count, 0) << far;
        grid_index g = grid_cell(far, far);
        EXPECT_TRUE(g.i < 0 || g.i >= GRID_CELLS) << far;
    }
}
