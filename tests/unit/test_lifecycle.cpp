/*
 * Checks how turtles come onto the field and leave it, and what a reset brings back to walls,
 * coins and boards. The tests work straight on shared globals such as turtles, walls and
 * turtle_count, and call the simulation functions directly without running frames. Where a
 * placement is random, fixed draws go in through random_use_sequence, so the expected position can
 * be worked out by hand. A dead turtle leaves its slot in the table, so turtle_count can stay the
 * same after an erase while a later turtle takes the freed slot.
 */
#include <cmath>
#include <cstring>

#include "sim/boards.h"
#include "sim/coins.h"
#include "sim/zombies.h"
#include "world_fixture.h"

using lifecycle = world_test;

TEST_F(lifecycle, start_up_reset_gives_a_fresh_field)
{
    // Each of the four edges is laid as a front face and a back face, hence 8 walls with the
    // fronts at even indices. The back face runs the other way along the same line with its normal
    // reversed, so walls[1] starts at x = -256, where walls[0] ends.
    kill_all();
    add_boundary_walls();
    boards_reset();
    EXPECT_EQ(turtle_count, 0);
    ASSERT_EQ(wall_count, 8);
    const wall north = walls[0], north_back = walls[1];
    EXPECT_EQ((std::array{north.x1, north.y1, north.x2, north.y2, north.nx, north.ny}),
              (std::array{256.0, 256.0, -256.0, 256.0, 0.0, -1.0}));
    EXPECT_EQ(north_back.flags, wall_flag::back_face);
    EXPECT_EQ(north_back.x1, -256.0);
    EXPECT_EQ(north_back.ny, 1.0);
    EXPECT_EQ(walls[6].x1, 256.0);  // east edge last, from south to north
    EXPECT_EQ(walls[6].nx, -1.0);
    EXPECT_EQ(coin_bank, 300);
    EXPECT_EQ(card_order[52], 52);
}

TEST_F(lifecycle, add_wall_pair_lays_a_maze_wall)
{
    // A post lies at -256 plus 32 times its index, so (3, 4) is the point (-160, -128), and the
    // step (0, 1) ends one post north at y = -96. The front's normal is the step turned a quarter
    // turn to the left: (0, 1) gives (-1, 0).
    add_wall_pair(3, 4, 0, 1);
    ASSERT_EQ(wall_count, 2);
    EXPECT_EQ((std::array{walls[0].x1, walls[0].y1, walls[0].x2, walls[0].y2, walls[0].nx, walls[0].ny}),
              (std::array{-160.0, -128.0, -160.0, -96.0, -1.0, 0.0}));
    EXPECT_EQ((std::array{walls[1].x1, walls[1].y1, walls[1].nx}), (std::array{-160.0, -96.0, 1.0}));
    EXPECT_EQ(walls[1].flags, wall_flag::back_face);
}

TEST_F(lifecycle, spawn_fills_the_lowest_free_slot)
{
    int a = turtle_spawn(0, 0);
    int b = turtle_spawn(flag::robot, -1);
    int c = turtle_spawn(flag::drone, -1);
    EXPECT_EQ((std::array{a, b, c}), (std::array{0, 1, 2}));
    EXPECT_EQ(turtles[0].flags, flag::alive);
    EXPECT_EQ(turtles[2].flags, 0xA01u);          // alive, robot, drone
    EXPECT_EQ(turtles[0].score, 100);
    EXPECT_EQ(turtles[0].range, 20.0);
    EXPECT_EQ(turtles[0].event_mask, event::all);
    for (int i = 0; i < 3; i++) {
        EXPECT_LE(std::fabs(turtles[i].x()), 245.5);
        EXPECT_LE(std::fabs(turtles[i].head), 90.0);
    }
    // turtle_count also covers dead slots below the last one, so refilling slot 1 leaves it at 3.
    turtles[1].flags = 0;                         // a robot dies: its slot is reused
    EXPECT_EQ(turtle_spawn(0, 3), 1);
    EXPECT_EQ(turtle_count, 3);
}

TEST_F(lifecycle, spawn_in_maze_mode_uses_the_south_west_cell)
{
    maze_mode = 1;
    int tid = turtle_spawn(0, 0);
    ASSERT_EQ(tid, 0);
    EXPECT_GE(turtles[0].x(), -256.0);
    EXPECT_LE(turtles[0].x(), -224.0);
    EXPECT_LE(turtles[0].y(), -224.0);
    EXPECT_EQ(turtles[0].head, 0.0);
}

TEST_F(lifecycle, the_birth_cell_is_taken_by_a_turtle_in_it_or_at_its_edge)
{
    // The cell ends at -224 on both axes, and a turtle just outside still blocks it: x = -215 is 9
    // beyond the edge and taken, y = -213 is 11 beyond and free. A dead turtle inside does not
    // count.
    const struct {
        double x, y;
        bool alive, taken;
    } cases[] = {{-240, -240, true, true}, {-215, -240, true, true}, {-240, -213, true, false},
                 {-200, -240, true, false}, {-240, -240, false, false}};
    for (const auto& c : cases) {
        world_clear();
        place(3, c.x, c.y);
        if (!c.alive)
            turtles[3].flags = 0;
        EXPECT_EQ(birth_cell_taken(), c.taken) << c.x << " " << c.y;
    }
}

TEST_F(lifecycle, spawn_fails_when_full_or_crowded)
{
    // Two different failures give the same -1: first no slot is free, then slots are free but no
    // trial point is far enough from the turtle at (5, 5), about 7 from the centre.
    for (int i = 0; i < MAX_TURTLE; i++)
        place(i, -240 + 16.0 * i, 0);
    EXPECT_EQ(turtle_spawn(0, 0), -1);
    world_clear();
    const int always_centre[] = {16384};          // every trial point is (0, 0)
    random_use_sequence(always_centre, 1);
    place(0, 5, 5);
    EXPECT_EQ(turtle_spawn(0, 1), -1);            // 20 tries all too close
    EXPECT_EQ(turtle_count, 1);
}

// Which random draw becomes which coordinate, and how many each placement takes.
TEST_F(lifecycle, placements_draw_their_numbers_in_order)
{
    // The sentinel stands right after the draws a placement should take, so reading it back as the
    // next number proves that neither too many nor too few were used. LOW gives the low end of a
    // range, HIGH the high end and MID almost the middle.
    constexpr int MID = 16384, LOW = 0, HIGH = 32767, SENTINEL = 4321;
    {
        // A trial point next to a turtle costs two draws and no heading.
        const int draws[] = {MID, MID, LOW, HIGH, LOW, SENTINEL};
        random_use_sequence(draws, 6);
        place(0, 0, 0);
        ASSERT_EQ(turtle_spawn(0, 1), 1);
        EXPECT_EQ((std::array{turtles[1].x(), turtles[1].y(), turtles[1].head}), (std::array{-245.5, 245.5, -90.0}));
        EXPECT_EQ(random_next(), SENTINEL);
    }
    {
        // In the maze cell: x, then y, and the heading is 0 without a draw.
        world_clear();
        maze_mode = 1;
        const int draws[] = {HIGH, LOW, SENTINEL};
        random_use_sequence(draws, 3);
        ASSERT_EQ(turtle_spawn(0, 0), 0);
        EXPECT_EQ((std::array{turtles[0].x(), turtles[0].y(), turtles[0].head}), (std::array{-224.0, -256.0, 0.0}));
        EXPECT_EQ(random_next(), SENTINEL);
    }
    {
        // An obstacle: ten trial points all within 25 of a turtle, and the
        // last one is used because it is not within 20.
        world_clear();
        place(0, 0, 0);
        const int near_x = 17849; // x about 22
        int draws[21];
        for (int k = 0; k < 20; k++)
            draws[k] = k % 2 ? MID : near_x;
        // The tenth y comes to about 0.0225 where the first nine are about 0.0075, so the y read
        // back shows which trial was used.
        draws[19] = MID + 1;      // the tenth point differs from the others
        draws[20] = SENTINEL;
        random_use_sequence(draws, 21);
        obstacle_place();
        ASSERT_TRUE(turtles[1].has(flag::obstacle));
        EXPECT_DOUBLE_EQ(turtles[1].y(), (double(MID + 1) / 32767 - 0.5) * 492);
        EXPECT_NEAR(turtles[1].x(), 22.0, 0.01);
        EXPECT_EQ(random_next(), SENTINEL);
    }
}

TEST_F(lifecycle, fixed_spawn_refuses_a_point_within_20)
{
    // Unlike turtle_spawn, success is reported as 0 and not as the slot number: the obstacle goes
    // into slot 1. The limit is inclusive, so a point exactly 20 away is refused and one at 20.5
    // is taken.
    place(0, 0, 0);
    turtles[1].head = 33;                         // left by the slot's previous turtle
    turtles[1].range = 7;
    turtles[1].path_width.fill(4.5);
    EXPECT_EQ(turtle_spawn_fixed(20, 0, flag::obstacle), -1);
    EXPECT_EQ(turtle_spawn_fixed(20.5, 0, flag::obstacle), 0);
    EXPECT_EQ(turtles[1].flags, flag::alive | flag::obstacle);
    EXPECT_EQ(turtles[1].score, 0);
    EXPECT_EQ(turtles[1].color().r, 0.5);
    EXPECT_EQ(turtles[1].path_color[6].g, 0.5);
    EXPECT_EQ(turtles[1].x(), 20.5);
    EXPECT_EQ(turtles[1].path[6].x, 20.5);
    // Head, pen width and range are kept; the history's widths are 1.
    EXPECT_EQ((std::array{turtles[1].head, turtles[1].width(), turtles[1].range}), (std::array{33.0, 4.5, 7.0}));
    EXPECT_EQ(turtles[1].path_width[1], 1.0);
    EXPECT_EQ(turtles[1].path_width[6], 1.0);
}

TEST_F(lifecycle, clear_and_home)
{
    // turtle_clear returns 0 both when it resets the turtle and when client 1 asks for a turtle of
    // client 2, so only the score tells the two apart. In battle mode both calls return 1 instead.
    place(0, 30, 40, 77, 2);
    turtles[0].score = 55;
    turtles[0].ncoin = 4;
    std::strcpy(turtles[0].name, "bob");
    EXPECT_EQ(turtle_home(0), 0);
    EXPECT_EQ((std::array{turtles[0].x(), turtles[0].y(), turtles[0].head}), (std::array{0.0, 0.0, 0.0}));
    EXPECT_EQ(turtles[0].score, 55);
    EXPECT_STREQ(turtles[0].name, "bob");
    EXPECT_EQ(turtle_clear(1, 0), 0);             // not this client's turtle: nothing
    EXPECT_EQ(turtles[0].score, 55);
    EXPECT_EQ(turtle_clear(2, 0), 0);
    EXPECT_EQ(turtles[0].score, 100);
    EXPECT_EQ(turtles[0].ncoin, 0);
    EXPECT_STREQ(turtles[0].name, "");
    battle_mode = 1;
    EXPECT_EQ(turtle_clear(2, 0), 1);
    EXPECT_EQ(turtle_home(0), 1);
}

TEST_F(lifecycle, zombies_kill_all_and_the_timer_count)
{
    // Zombies, drones and obstacles are not ordinary turtles, which leaves one of these four.
    place(0, 0, 0);
    place(1, 50, 0);
    place_kind(2, 100, 0, flag::drone);
    place_kind(3, 150, 0, flag::obstacle);
    turtles[1].flags |= flag::zombie;
    EXPECT_EQ(ordinary_turtle_count(), 1);
    erase_zombies();
    EXPECT_FALSE(turtles[1].has(flag::alive));
    EXPECT_EQ(turtle_count, 4);
    turtles[0].flags |= flag::zombie;
    EXPECT_EQ(ordinary_turtle_count(), 0);
}

TEST_F(lifecycle, kill_all_takes_every_turtle_from_its_client)
{
    connect_client(1, place(1, 10, 10));
    coin_bank = 10;
    const uint32_t ended = turtles_ended;
    kill_all();
    EXPECT_NE(turtles_ended, ended);              // the server looks for their clients
    close_clients_of_ended_turtles();
    EXPECT_EQ(clients[1].sock, -1);
    EXPECT_EQ(turtle_count, 0);
    EXPECT_EQ(turtles[1].owner, -1);
    EXPECT_EQ(turtles[1].x(), 0.0);
    EXPECT_EQ(coin_bank, 300);
}

TEST_F(lifecycle, team_posts_reach_team_mates_only)
{
    place(0, 0, 0);
    place(1, 50, 0);
    place(2, 100, 0);
    turtles[2].team = 2;
    tick = 77;
    // Longer than a board keeps: the first 128 characters stay and the call still returns 0.
    std::string long_post(200, 'x');
    EXPECT_EQ(team_post(0, long_post.c_str()), 0);
    EXPECT_EQ(std::string(boards[0].text), std::string(128, 'x'));
    EXPECT_EQ(boards[0].time, 77u);
    EXPECT_EQ(turtles[1].events, event::got_msg);
    EXPECT_EQ(turtles[0].events, 0u);             // not the sender
    EXPECT_EQ(turtles[2].events, 0u);             // another team
}

TEST_F(lifecycle, zombies_are_erased_once_they_are_as_old_as_the_timeout)
{
    place(0, 0, 0);
    place(1, 50, 0);
    place(2, 100, 0);
    // At 102.4 turtle 1 has been a zombie for 2.4 and stays. At 102.5 its age equals the timeout
    // of 2.5 and it goes, while turtle 2 is only 1.5 old. The numbers of the equal case are exact
    // in binary, so rounding cannot tip it.
    turtle_make_zombie(1, 100.0);
    turtle_make_zombie(2, 101.0);
    erase_zombies_older_than(2.5, 102.4);
    EXPECT_TRUE(turtles[1].has(flag::alive));
    erase_zombies_older_than(2.5, 102.5);
    EXPECT_EQ(turtles[1].flags, 0u);              // as z erases it
    EXPECT_TRUE(turtles[2].has(flag::alive | flag::zombie));
    EXPECT_EQ(turtles[0].flags, flag::alive);     // the living stay
    EXPECT_EQ(turtle_count, 3);
    place(1, 50, 0);                              // the slot reused: its age is gone with it
    // With a timeout of 0 age protects no zombie, so turtle 1 stays only because its reused slot
    // is no longer marked as one.
    erase_zombies_older_than(0, 1000.0);
    EXPECT_TRUE(turtles[1].has(flag::alive));
    EXPECT_FALSE(turtles[2].has(flag::alive));
}
