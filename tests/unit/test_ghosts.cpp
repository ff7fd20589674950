// Ghosts: the turtles that draw a turtle-module program's shapes. Neither
// side of a contact counts them, sensors and coins pass them by, they stay
// hidden, and their drawings leave with their client.
#include "sim/coins.h"
#include "sim/ghosts.h"
#include "sim/motion.h"
#include "sim/sensors.h"
#include "world_fixture.h"

using ghosts = world_test;

TEST_F(ghosts, touch_nothing_and_nothing_touches_them)
{
    // Turtle 0 solid, turtle 1 a ghost, 5 apart: two solid turtles this
    // close could neither jump nor step towards each other.
    struct { const char* what; int mover; int (*move)(int); } cases[] = {
        {"the solid one jumps", 0, [](int t) { return turtle_goto(t, 100, 100); }},
        {"the ghost jumps", 1, [](int t) { return turtle_goto(t, 100, 100); }},
        {"the solid one steps through", 0, [](int t) { return turtle_forward(t, 30); }},
        {"the ghost steps through", 1, [](int t) { return turtle_forward(t, -30); }},
    };
    for (auto c : cases) {
        world_clear();
        place(0, 0, 0, 0);
        place(1, 5, 0, 0);
        turtle_make_ghost(1);
        EXPECT_EQ(c.move(c.mover), 0) << c.what;
        EXPECT_EQ(turtles[0].events | turtles[1].events, 0u) << c.what;
    }
    world_clear();
    place(0, 0, 0, 0);
    place(1, 5, 0, 0);
    EXPECT_EQ(turtle_goto(0, 100, 100), -1); // the same without the ghost
}

TEST_F(ghosts, sensors_coins_and_births_pass_them_by)
{
    place(0, 0, 0, 0);
    place(1, 40, 0, 0);
    turtle_make_ghost(1);
    EXPECT_EQ(radar(0, 1).status, -1);   // the only other turtle is a ghost
    turtles[0].range = 100;
    EXPECT_EQ(range_sensor(0).kind, 0);
    coins_reset();
    ASSERT_EQ(coin_buy(1), 0);   // the ghost drops one of its coins where it stands
    ASSERT_EQ(coin_drop(1), 0);
    const int purse = turtles[1].ncoin;
    EXPECT_EQ(coin_pick(1), 0);
    EXPECT_EQ(turtles[1].ncoin, purse);   // and cannot take it back
    EXPECT_EQ(turtle_spawn_fixed(40, 0, flag::obstacle), 0);   // born where the ghost stands
}

TEST_F(ghosts, stay_hidden)
{
    place(0, 0, 0, 0);
    EXPECT_EQ(turtle_make_ghost(0), 0);
    EXPECT_TRUE(turtles[0].has(flag::hidden | flag::alive));
    turtle_hide(0, false);
    EXPECT_TRUE(turtles[0].has(flag::hidden));
}

TEST_F(ghosts, a_ghost_whose_client_left_goes_with_its_drawings_and_leaves_no_zombie)
{
    struct { bool ghost; } cases[] = {{true}, {false}};
    for (auto c : cases) {
        world_clear();
        reset_clients();
        connect_client(0, place(0, 0, 0, 0));
        if (c.ghost)
            turtle_make_ghost(0);
        close(peer_end[0]);
        peer_end[0] = -1;
        bool readable[MAX_CLIENT] = {true};
        receive_pass(readable);
        EXPECT_EQ(clients[0].sock, -1);
        const frame_scene& s = run_frame();
        if (c.ghost) {
            EXPECT_EQ(turtles[0].flags, 0u);
            ASSERT_EQ(s.erased_count, 1);
            EXPECT_TRUE(s.erased[0] == (mark_owner{0, turtles[0].generation}));
        } else {
            EXPECT_TRUE(turtles[0].has(flag::zombie | flag::alive));
            EXPECT_EQ(s.erased_count, 0);
        }
    }
}
