/*
 * Drives single turtles through battle_step on a world set up by hand and checks their position,
 * heading, events and firing. Each test fixes the random draws with use(), places its turtles and
 * then steps them. The draws are taken in order: a step that turns at random takes the turn first
 * and the firing chance second.
 */
#include "sim/battle.h"
#include "sim/robots.h"
#include "world_fixture.h"

namespace {
constexpr int NO_FIRE = 32767; // rand01() = 1: never below the firing chance
constexpr int MID = 16384;

// Turtle t's battle step, whatever it draws.
void step(int t)
{
    scene_step drawn;
    battle_step(t, drawn);
}

class robots : public world_test {
protected:
    void use(std::initializer_list<int> values)
    {
        sequence.assign(values);
        random_use_sequence(sequence.data(), sequence.size());
    }
    // A member, so the pointer given to random_use_sequence stays valid after use() returns.
    std::vector<int> sequence;
};
} // namespace

TEST_F(robots, a_robot_creeps_along_its_heading)
{
    use({NO_FIRE});
    place(0, 0, 0, 90, -1);
    // The single draw serves all ten steps, and each moves 0.15: 10 * 0.15 = 1.5.
    for (int k = 0; k < 10; k++)
        step(0);
    EXPECT_NEAR(turtles[0].x(), 0, 1e-9);
    EXPECT_NEAR(turtles[0].y(), 1.5, 1e-9);
    EXPECT_EQ(turtles[0].head, 90);
    EXPECT_FALSE(turtles[0].has(flag::firing));
}

TEST_F(robots, at_the_margin_it_turns_without_moving)
{
    use({NO_FIRE, NO_FIRE});                  // turn +50, then no shot
    place(0, 245.9, 0, 0, -1);
    step(0);
    EXPECT_EQ(turtles[0].x(), 245.9);
    EXPECT_DOUBLE_EQ(turtles[0].head, 50);
    use({0, NO_FIRE});                        // turn -50
    place(0, -245.9, 0, 180, -1);
    step(0);
    EXPECT_EQ(turtles[0].x(), -245.9);
    EXPECT_DOUBLE_EQ(turtles[0].head, 130);
}

TEST_F(robots, walls_stop_it_only_while_solid)
{
    use({NO_FIRE});
    place(0, 0, 0, 0, -1);
    put_wall(10.2, -50, 10.2, 50);            // free travel 0.2, then 0.05
    step(0);
    EXPECT_NEAR(turtles[0].x(), 0.15, 1e-9);
    step(0);
    EXPECT_NEAR(turtles[0].x(), 0.3, 1e-9);   // passes through a wall that is not solid
    // Back to where 0.05 of free travel is less than the 0.15 step, now with the wall solid.
    place(0, 0.15, 0, 0, -1);
    // A marker value, so that a path point written by the step would show.
    turtles[0].path[1] = {-1, -1};
    walls_solid = 1;
    use({MID, NO_FIRE});
    step(0);
    EXPECT_NEAR(turtles[0].x(), 0, 1e-9);     // blocked: backs off
    // MID / 32767 is just above a half, so the random part of the turn is not quite zero, hence
    // the tolerance.
    EXPECT_NEAR(turtles[0].head, 180, 0.001);
    EXPECT_EQ(turtles[0].path[1].x, -1);      // the back-off records no path point
    EXPECT_EQ(turtles[0].events, event::collide_wall);
}

TEST_F(robots, in_battle_mode_a_blocked_robot_turns_three_degrees)
{
    use({MID, NO_FIRE});
    battle_mode = 1;
    place(0, 0, 0, 0, -1);
    // Turtles touch at 20 between centres, so 0.1 is free, less than a step of 0.15.
    place(1, 20.1, 0);
    step(0);
    EXPECT_NEAR(turtles[0].x(), -0.15, 1e-9);
    EXPECT_DOUBLE_EQ(turtles[0].head, 3);
    EXPECT_EQ(turtles[0].events, event::collide_turtle);
}

TEST_F(robots, it_fires_when_the_draw_is_below_the_chance)
{
    struct { int draw; bool fires; } cases[] = {{0, true}, {65, true}, {66, false}}; // 65/32767 < 0.002 < 66/32767
    for (auto c : cases) {
        world_clear();
        use({c.draw});
        place(0, 0, 0, 0, -1);
        step(0);
        EXPECT_EQ(turtles[0].has(flag::firing), c.fires) << c.draw;
    }
}

TEST_F(robots, a_robot_that_has_just_died_stays_put)
{
    use({NO_FIRE});
    place(0, 0, 0, 0, -1);
    // The coming step uses up the last of ttl, so the robot dies in it before it would move.
    turtles[0].ttl = 1;
    step(0);
    EXPECT_FALSE(turtles[0].has(flag::alive));
    EXPECT_EQ(turtles[0].x(), 0);
}

TEST_F(robots, drones_and_zombies_are_not_driven)
{
    // A draw of 0 makes a driven robot fire, so a missing firing flag shows that neither turtle
    // was driven.
    use({0});
    place_kind(0, 0, 0, flag::drone | flag::robot);
    place(1, 100, 0, 0, 0);
    turtles[1].flags |= flag::zombie;
    for (int k = 0; k < 5; k++) {
        step(0);
        step(1);
    }
    EXPECT_EQ(turtles[0].x(), 0);
    EXPECT_EQ(turtles[1].x(), 100);
    EXPECT_FALSE(turtles[0].has(flag::firing));
    EXPECT_FALSE(turtles[1].has(flag::firing));
}
