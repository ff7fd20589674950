// Regression cases for faults the fuzz targets found. Some of them only show
// as undefined behaviour, so they fail in the sanitizer build of the tests.
#include <cmath>

#include "sim/coins.h"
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
        run_frame();
        EXPECT_EQ(coin_nearest(0).count, 0) << far;
        grid_index g = grid_cell(far, far);
        EXPECT_TRUE(g.i < 0 || g.i >= GRID_CELLS) << far;
    }
}

// The framing target took a reply carrying 0x7F for a malformed one, but a
// command may carry any byte from 0x20 to 0x7F, and a board post comes back
// in Q B as it was sent: one reply line with the byte in it.
TEST_F(fuzz_findings, a_board_post_with_byte_0x7f_comes_back_in_one_reply_line)
{
    connect_client(0, place(0, 0, 0));
    tick = 42;
    feed_all(0, "U a\x7f" "b\nQ B\n");
    EXPECT_EQ(sent_to(0), "OK @ 42 0\n42 a\x7f" "b OK @ 42 0\n");
}
