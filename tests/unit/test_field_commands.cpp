/*
 * Drives single-letter commands through a connected client and checks both the reply and the world
 * state behind it. The cases cover launch limits, numbers that are not finite or would overflow,
 * and the lock that keeps one client from changing the shared field. A refusal must answer ERR and
 * also leave the state as it was, so most refused commands are followed by a look at the globals
 * they would have touched.
 */
#include "sim/cards.h"
#include "world_fixture.h"

using field_commands = world_test;

TEST_F(field_commands, drones_are_limited_to_ten_per_turtle)
{
    connect_client(0, place(0, 0, 0));
    for (int k = 0; k < 10; k++)
        ASSERT_EQ(command(0, "D"), "OK @ 0 0\n") << k;
    EXPECT_EQ(command(0, "D"), "ERR @ 0 0\n");
    EXPECT_EQ(turtles[0].drones_launched, 10);
    EXPECT_EQ(turtle_count, 11);
    EXPECT_EQ(turtles[1].flags, flag::alive | flag::robot | flag::drone);
}

TEST_F(field_commands, robots_until_the_table_is_full)
{
    connect_client(0, place(0, 0, 0));
    // Counting starts at 1 because the client's own turtle already fills one slot.
    for (int k = 1; k < MAX_TURTLE; k++)
        ASSERT_EQ(command(0, "R"), "OK @ 0 0\n") << k;
    EXPECT_EQ(turtles[29].flags, flag::alive | flag::robot);
    EXPECT_EQ(command(0, "R"), "ERR @ 0 0\n");
    EXPECT_EQ(command(0, "D"), "ERR @ 0 0\n");
    // A drone refused for lack of a slot must not use up the turtle's allowance of ten.
    EXPECT_EQ(turtles[0].drones_launched, 0);
}

TEST_F(field_commands, fire_range_and_non_finite_numbers)
{
    connect_client(0, place(0, 0, 0));
    EXPECT_EQ(command(0, "X"), "OK @ 0 0\n");
    EXPECT_TRUE(turtles[0].has(flag::firing));
    EXPECT_EQ(clients[0].frame_wait, 0);      // X is not paced
    EXPECT_EQ(command(0, "E 55.5"), "OK @ 0 0\n");
    EXPECT_EQ(turtles[0].range, 55.5);
    // 1e999 is too large for a double, so it must be refused like a written inf.
    for (const char* cmd : {"E nan", "E inf", "E -inf", "E 1e999"}) {
        EXPECT_EQ(command(0, cmd), "ERR @ 0 0\n") << cmd;
        EXPECT_EQ(turtles[0].range, 55.5) << cmd;
    }
}

TEST_F(field_commands, a_turtle_far_off_the_field_keeps_bullets_and_coins_finite)
{
    connect_client(0, place(0, 0, 0));
    EXPECT_EQ(command(0, "F 1e308"), "OK @ 0 0\n"); // walls not solid: anywhere finite
    // The sum would be 2e308, above the largest double of about 1.8e308.
    EXPECT_EQ(command(0, "F 1e308"), "ERR @ 0 0\n"); // would overflow
    EXPECT_EQ(command(0, "O B"), "OK @ 0 0\n");
    EXPECT_EQ(command(0, "O S"), "ERR @ 0 0\n");     // no grid cell out there
    EXPECT_EQ(coin_count, 0);
    EXPECT_EQ(command(0, "X"), "OK @ 0 0\n");
    run_frame();                                 // off the field: the bullet stops at once
    EXPECT_FALSE(turtles[0].has(flag::firing));
    EXPECT_TRUE(std::isfinite(turtles[0].bx));
    EXPECT_TRUE(std::isfinite(turtles[0].by));
}

TEST_F(field_commands, locked_refuses_what_changes_the_field_for_everybody)
{
    field_locked = 1;
    connect_client(0, place(0, 0, 0));
    // The zombie, the card and the valid floor give the refused commands something to destroy;
    // without them the checks below would pass trivially.
    place(1, 50, 50, 0, -1);
    turtles[1].flags |= flag::zombie;
    card_place(5, 10, 10);
    floor_valid = 1;
    for (const char* refused : {"!", "! -", "H 1 1 1", "C F", "C A", "c a", "R", "D", "Z 0", "Z 7 1 1", "Z -5",
                                "O X", "O B", "o b"})
        EXPECT_EQ(command(0, refused), "ERR @ 0 0\n") << refused;
    EXPECT_EQ(battle_mode, 0);
    EXPECT_EQ(background.r, 0.0);
    EXPECT_EQ(floor_valid, 1);
    EXPECT_TRUE(turtles[1].has(flag::zombie));       // not erased
    EXPECT_EQ(turtle_count, 2);                      // no robot, no drone
    EXPECT_EQ(coin_bank, MAX_COIN);
    EXPECT_EQ(coin_count, 0);
    EXPECT_EQ(turtles[0].ncoin, 0);
    EXPECT_TRUE(cards[4].flags & card_flag::active); // the card laid before stays
    EXPECT_FALSE(cards[6].flags & card_flag::active);
    // The search is for a substring because a query such as Q N puts its answer before the OK.
    for (const char* allowed : {"C H", "C", "F 5", "X", "O", "Q N"})
        EXPECT_NE(command(0, allowed).find("OK @"), std::string::npos) << allowed;
    field_locked = 0;
    EXPECT_EQ(command(0, "R"), "OK @ 0 0\n");       // unlocked again
}
