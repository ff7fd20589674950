/*
 * Drives turtles through the motion and pen calls and checks the answer, -1 for a refused call,
 * against what is left in the global turtles array: position, heading, events and pen history. The
 * fixture places the turtles. Some tests then set battle_mode or walls_solid, because these
 * globals change what the same call does, so their order within a test matters.
 */
#include <cmath>
#include <limits>

#include "sim/motion.h"
#include "world_fixture.h"

using motion = world_test;

TEST_F(motion, contact_with_a_turtle_is_reported_once_until_a_turn)
{
    place(0, 0, 0, 0);
    place(1, 25, 0, 180);
    // The step would end 15 from the other turtle, inside the contact distance of 20, so it is
    // refused and x stays 0.
    EXPECT_EQ(turtle_forward(0, 10), -1);
    EXPECT_EQ(turtles[0].events, event::collide_turtle);
    EXPECT_DOUBLE_EQ(turtles[0].x(), 0);
    turtles[0].events = 0;
    EXPECT_EQ(turtle_forward(0, 10), -1);
    EXPECT_EQ(turtles[0].events, 0u);            // latched: no new event
    EXPECT_EQ(turtle_turn(0, 0), 0);
    EXPECT_EQ(turtle_forward(0, 10), -1);
    EXPECT_EQ(turtles[0].events, 0u);            // a turn by 0 keeps the latch
    // Turning by 1 and back restores the old heading yet releases the latch, so the next blocked
    // step reports again.
    EXPECT_EQ(turtle_turn(0, 1), 0);
    EXPECT_EQ(turtle_turn(0, -1), 0);
    EXPECT_EQ(turtle_forward(0, 10), -1);
    EXPECT_EQ(turtles[0].events, event::collide_turtle);
}

TEST_F(motion, each_kind_of_contact_has_its_own_event)
{
    struct { uint32_t kind; uint32_t ev; } cases[] = {
        {0, event::collide_turtle}, {flag::drone, event::collide_drone}, {flag::obstacle, event::collide_obstacle}};
    for (auto c : cases) {
        world_clear();
        place(0, 0, 0, 0);
        // The placing is the same in each case, so only the kind of turtle 1 can decide the event.
        place_kind(1, 25, 0, c.kind);
        EXPECT_EQ(turtle_forward(0, 10), -1);
        EXPECT_EQ(turtles[0].events, c.ev);
    }
}

TEST_F(motion, forward_zero_and_backward_moves)
{
    place(0, 0, 0, 0);
    EXPECT_EQ(turtle_forward(0, 0), 0);          // nobody near: succeeds and pushes history
    EXPECT_DOUBLE_EQ(turtles[0].path[1].x, 0);
    EXPECT_FALSE(turtles[0].has(flag::drawn));
    place(1, 15, 0);
    EXPECT_EQ(turtle_forward(0, 0), -1);         // a neighbour within 20 is touched
    EXPECT_EQ(turtle_forward(0, -5), 0);         // the one in front does not stop a move back
    EXPECT_DOUBLE_EQ(turtles[0].x(), -5);
    place(2, -30, 0);
    // The step would end at -10, exactly 20 from the turtle at -30, and that already counts as
    // contact.
    EXPECT_EQ(turtle_forward(0, -5), -1);        // one directly behind does
}

TEST_F(motion, a_move_pushes_the_pen_history)
{
    place(0, 0, 0, 90);
    turtles[0].color() = {0, 1, 0};
    turtles[0].width() = 3;
    EXPECT_EQ(turtle_forward(0, 10), 0);
    // The cosine of 90 degrees is not exactly 0 in floating point, hence the tolerance for x.
    EXPECT_NEAR(turtles[0].x(), 0, 1e-12);
    EXPECT_DOUBLE_EQ(turtles[0].y(), 10);
    // Slot 1 holds the point, colour and width from before the move.
    EXPECT_DOUBLE_EQ(turtles[0].path[1].y, 0);
    EXPECT_DOUBLE_EQ(turtles[0].path_color[1].g, 1);
    EXPECT_DOUBLE_EQ(turtles[0].path_width[1], 3);
}

TEST_F(motion, battle_mode_limits_moves_turns_and_jumps)
{
    place(0, 0, 0, 0);
    battle_mode = 1;
    // A move is cut to 2 units: 10 takes x from 0 to 2, and the -10 below only brings it back to
    // 0.
    EXPECT_EQ(turtle_forward(0, 10), 0);
    EXPECT_DOUBLE_EQ(turtles[0].x(), 2);
    EXPECT_EQ(turtle_forward(0, -10), 0);
    EXPECT_DOUBLE_EQ(turtles[0].x(), 0);
    EXPECT_EQ(turtle_turn(0, 45), 0);
    EXPECT_DOUBLE_EQ(turtles[0].head, 3);
    EXPECT_EQ(turtle_face(0, 90), 1);
    EXPECT_EQ(turtle_goto(0, 50, 50), -1);
    // With no score left even a step and a turn within the limits are refused.
    turtles[0].score = 0;
    EXPECT_EQ(turtle_forward(0, 1), -1);
    EXPECT_EQ(turtle_turn(0, 1), -1);
}

TEST_F(motion, solid_walls_stop_moves_and_jumps)
{
    add_boundary_walls();
    place(0, 240, 0, 0);
    EXPECT_EQ(turtle_forward(0, 10), 0);         // walls not solid: walks off the field
    EXPECT_DOUBLE_EQ(turtles[0].x(), 250);
    EXPECT_EQ(turtle_forward(0, 20), 0);
    place(0, 240, 0, 0);
    walls_solid = 1;
    EXPECT_EQ(turtle_forward(0, 6), 0);          // exactly up to the free travel of 6
    // Now at 246 with no free travel left, so even half a unit is refused.
    EXPECT_EQ(turtle_forward(0, 0.5), -1);
    EXPECT_EQ(turtles[0].events, event::collide_wall);
    EXPECT_EQ(turtle_goto(0, 300, 0), -1);       // outside the field
    EXPECT_EQ(turtle_goto(0, 0, 250), -1);       // within 10 of a wall
    // Standing at the wall does not stop a jump away from it.
    EXPECT_EQ(turtle_goto(0, 0, 0), 0);
}

TEST_F(motion, jump_needs_clearance_at_the_start_only)
{
    place(0, 0, 0);
    place(1, 100, 100);
    EXPECT_EQ(turtle_goto(0, 100, 100), 0);      // onto another turtle: allowed
    EXPECT_EQ(turtle_goto(0, 0, 0), -1);         // now in contact: cannot jump
    // Turtle 1 has not moved, but the contact holds for it as well.
    EXPECT_EQ(turtle_goto_relative(1, 50, 0), -1);
}

TEST_F(motion, numbers_that_are_not_finite_are_refused)
{
    place(0, 0, 0, 0);
    double nan = std::numeric_limits<double>::quiet_NaN();
    double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(turtle_forward(0, nan), -1);
    EXPECT_EQ(turtle_forward(0, 1e308), 0);      // finite result
    // From 1e308 the sum would be 2.7e308, above the largest double of about 1.8e308.
    EXPECT_EQ(turtle_forward(0, 1.7e308), -1);   // the position would overflow
    EXPECT_EQ(turtle_turn(0, inf), -1);
    EXPECT_EQ(turtle_goto(0, nan, 0), -1);
    EXPECT_TRUE(std::isfinite(turtles[0].x()));
    EXPECT_DOUBLE_EQ(turtles[0].head, 0);
    EXPECT_EQ(turtle_turn(0, 1.7e308), 0);
    EXPECT_EQ(turtle_turn(0, 1.7e308), -1);      // the heading would overflow
    battle_mode = 1;
    EXPECT_EQ(turtle_turn(0, 1.7e308), 0);       // limited to 3 degrees: the result is finite
    EXPECT_TRUE(std::isfinite(turtles[0].head));
}

TEST_F(motion, pen_and_style_and_stamp)
{
    place(0, 0, 0, 0);
    turtle_forward(0, 10);
    pen_set_down(0);
    // Putting the pen down overwrites the history with the present point; otherwise path[1].x
    // would still be 0 from before the move.
    for (int k = 1; k < PATH_LEN; k++)
        EXPECT_DOUBLE_EQ(turtles[0].path[k].x, 10);
    pen_set_up(0);
    EXPECT_TRUE(turtles[0].has(flag::pen_lifted));
    // The flag is cleared behind the pen's back, so a second lift that did any work would show by
    // setting it again.
    turtles[0].flags &= ~flag::pen_lifted;
    pen_set_up(0);                               // already up: nothing
    EXPECT_FALSE(turtles[0].has(flag::pen_lifted));

    line_style(0, 'B');
    EXPECT_TRUE(turtles[0].has(flag::line_curve));
    line_style(0, 'X');
    EXPECT_FALSE(turtles[0].has(flag::line_points | flag::line_polygon | flag::line_curve));

    // 127 characters are the longest text accepted; the 128th makes the call fail.
    std::string longest(127, 'a');
    EXPECT_EQ(stamp_text(0, longest.c_str()), 0);
    EXPECT_EQ(stamp_text(0, (longest + "a").c_str()), -1);
    turtles[0].flags |= flag::zombie;
    EXPECT_EQ(stamp_text(0, "hi"), -1);
    EXPECT_EQ(pen_color(0, 1, 1, 1), -1);
    EXPECT_EQ(turtle_turn(0, 5), -1);
    EXPECT_EQ(turtle_forward(0, 5), -1);
}
