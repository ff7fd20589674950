#include "sim/geometry.h"
#include "sim/sensors.h"
#include "world_fixture.h"

using sensors = world_test;

namespace {
constexpr int MID = 16384;   // rand01() just above 0.5: radar noise of +0.0006 degrees
constexpr int LOWEST = 0;    // noise -20
constexpr int HIGHEST = 32767; // noise +20
}

TEST_F(sensors, range_sensor_sees_walls_only_while_they_are_solid)
{
    place(0, 0, 0, 0);
    put_wall(15, -100, 15, 100); // free travel 5
    EXPECT_EQ(range_sensor(0).kind, 0);
    walls_solid = 1;
    EXPECT_EQ(range_sensor(0).kind, SEEN_WALL);
    EXPECT_EQ(range_sensor(0).team, 0);
}

TEST_F(sensors, range_sensor_finds_the_first_turtle_within_reach)
{
    place(0, 0, 0, 0);
    place_kind(1, 15, 0, flag::drone);
    range_reading seen = range_sensor(0);
    EXPECT_EQ(seen.kind, CONTACT_DRONE);
    EXPECT_EQ(seen.team, 0);
    EXPECT_EQ(turtles[1].events, event::eyed);
    EXPECT_EQ(turtles[0].eye_target, 1);
    EXPECT_EQ(turtles[0].events, 0u);

    struct { double ahead; int kind; } cases[] = {{30, CONTACT_TURTLE}, {45, 0}}; // travel 10 or 25 against range 20
    for (auto c : cases) {
        world_clear();
        place(0, 0, 0, 0);
        place(1, c.ahead, 0);
        turtles[1].team = 3;
        seen = range_sensor(0);
        EXPECT_EQ(seen.kind, c.kind) << c.ahead;
        EXPECT_EQ(seen.team, c.kind ? 3 : 0) << c.ahead;
        EXPECT_EQ(turtles[1].events, c.kind ? event::eyed : 0u) << c.ahead;
    }
}

TEST_F(sensors, a_wall_as_near_as_the_turtle_wins)
{
    place(0, 0, 0, 0);
    place(1, 30, 0);            // contact travel 10
    put_wall(20, -100, 20, 100); // free travel 10
    walls_solid = 1;
    EXPECT_EQ(range_sensor(0).kind, SEEN_WALL);
    EXPECT_EQ(turtles[1].events, 0u);
}

TEST_F(sensors, negative_range_looks_backwards)
{
    place(0, 0, 0, 0);
    turtles[0].range = -20;
    put_wall(-15, 100, -15, -100); // behind, facing the turtle
    walls_solid = 1;
    EXPECT_EQ(range_sensor(0).kind, 0);      // a wall behind alone is not reported
    place(1, 40, 0);                          // in front: not seen
    EXPECT_EQ(range_sensor(0).kind, 0);
    place(2, -25, 0);                         // behind, travel 5: the wall at 5 wins the tie
    EXPECT_EQ(range_sensor(0).kind, SEEN_WALL);
    wall_count = 0;
    EXPECT_EQ(range_sensor(0).kind, CONTACT_TURTLE);
    EXPECT_EQ(turtles[0].eye_target, 2);
}

TEST_F(sensors, proximity_sensor_flags_and_restores_the_heading)
{
    place(0, 0, 0, 400);
    proximity_reading open = proximity_sensor(0);
    EXPECT_EQ((std::array{open.left, open.front, open.right}), (std::array{0, 0, 0}));
    EXPECT_EQ(turtles[0].head, 400);

    world_clear();
    place(0, 0, 0, 0);
    put_wall(18, -100, 18, 100); // free travel 8 ahead, about 11.3 at 45 degrees
    proximity_reading wall_ahead = proximity_sensor(0);
    EXPECT_EQ((std::array{wall_ahead.left, wall_ahead.front, wall_ahead.right}), (std::array{0, 1, 0}));

    world_clear();
    place(0, 0, 0, 0);
    place(1, 0, -25);             // right of a turtle heading east
    proximity_reading turtle_right = proximity_sensor(0);
    EXPECT_EQ((std::array{turtle_right.left, turtle_right.front, turtle_right.right}), (std::array{0, 0, 1}));
    EXPECT_EQ(turtles[0].head, 0);
    EXPECT_EQ(turtles[1].events, 0u); // the proximity sensor raises no events
}

TEST_F(sensors, radar_ranks_turtles_by_distance)
{
    random_use_sequence(&MID, 1);
    place(0, 0, 0, 0);
    place(1, 0, 100);             // due north, far
    place(2, 0, -50);             // due south, near
    turtles[1].team = 2;
    radar_reading nearest = radar(0, 0);
    EXPECT_NEAR(nearest.bearing, -90, 0.01);
    EXPECT_EQ(nearest.status, 0);
    EXPECT_EQ(turtles[2].events, event::radar_found);
    EXPECT_EQ(turtles[0].radar_target, 2);
    radar_reading second = radar(0, 1);
    EXPECT_NEAR(second.bearing, 90, 0.01);
    EXPECT_EQ(second.team, 2);
    EXPECT_EQ(second.status, 0);
    radar_reading third = radar(0, 2);
    EXPECT_EQ(third.status, -1);
    EXPECT_EQ(third.team, 0);
    EXPECT_NEAR(third.bearing, 0, 0.01); // noise alone

    place(3, 50, 0);                           // as near as tid 2: the lower tid ranks first
    EXPECT_EQ(radar(0, 0).team, 0);
    EXPECT_EQ(turtles[0].radar_target, 2);
    EXPECT_EQ(radar(0, 1).team, 0);
    EXPECT_EQ(turtles[0].radar_target, 3);
}

TEST_F(sensors, radar_bearing_is_relative_with_noise)
{
    struct { double head; double x, y; int draw; double bearing; } cases[] = {
        {370, 50, 0, MID, -10},
        {0, 0, 50, LOWEST, 70},
        {0, 0, 50, HIGHEST, 110},
        {90, -50, -1e-9, MID, 90},     // just below the west axis: relative 180 stays on the left
        {-90, 0, 50, MID, 180},
    };
    for (auto c : cases) {
        world_clear();
        random_use_sequence(&c.draw, 1);
        place(0, 0, 0, c.head);
        place(1, c.x, c.y);
        EXPECT_NEAR(radar(0, 0).bearing, c.bearing, 0.01) << c.head << " " << c.x << " " << c.y;
    }
}

TEST_F(sensors, radar_of_a_dead_turtle_draws_no_noise)
{
    const int draws[] = {123, 456};
    random_use_sequence(draws, 2);
    place(0, 0, 0, 0);
    place(1, 30, 0);
    turtles[0].flags = 0;
    radar_reading r = radar(0, 0);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.bearing, 0);
    EXPECT_EQ(turtles[1].events, event::radar_found); // found all the same
    EXPECT_EQ(random_next(), 123);
}

TEST_F(sensors, query_replies)
{
    random_use_sequence(&MID, 1);
    tick = 7;
    connect_client(0, place(0, 0, 0, 0));
    connect_client(1, place(1, 30, 0));
    turtles[1].team = 4;
    struct { const char* cmd; const char* reply; } cases[] = {
        {"Q F", "1 4 OK @ 7 0\n"},
        {"Q W", "0 1 0 OK @ 7 0\n"},
        {"Q R", "0.000610 4 OK @ 7 0\n"},
        {"Q R 1", "0.000610 4 OK @ 7 0\n"},
        {"Q R2", "0.000610 4 OK @ 7 0\n"},   // the digit must be a word of its own
        {"Q R 2", "0.000610 0 ERR @ 7 0\n"},
        {"Q R 5", "0.000610 0 ERR @ 7 0\n"},
        {"Q R 0", "ERR @ 7 0\n"},
        {"Q R 6", "ERR @ 7 0\n"},
    };
    for (auto c : cases)
        EXPECT_EQ(command(0, c.cmd), c.reply) << c.cmd;
    // The other turtle's next reply carries what the sensors raised on it.
    EXPECT_EQ(command(1, "."), "OK @ 7 192\n");
}
