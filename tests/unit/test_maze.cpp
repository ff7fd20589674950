/*
 * Checks the maze builder from both ends: rules that must hold for many random seeds, and exact
 * walls for draws fixed in advance. The fixture starts from an empty field with its 8 boundary
 * walls, so maze walls begin at index 8 and come in pairs of front and back face. Some tests call
 * maze_generate for the walls alone; others go through maze_toggle, which also clears the field,
 * switches the modes and places drones.
 */
#include <set>
#include <utility>

#include "sim/maze.h"
#include "world_fixture.h"

namespace {
class maze : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        kill_all();
        add_boundary_walls();
    }

    // Turns a coordinate back into a post index: -224 is 32 from the low edge and gives post 1.
    // Posts 0 and 16 lie on the boundary.
    static int post_of(double v) { return static_cast<int>((v - field_min) / 32.0); }
};
} // namespace

TEST_F(maze, walls_start_only_at_free_interior_posts)
{
    // The modes and walls are put back by hand for each seed, since maze_toggle would otherwise
    // switch the maze off on every second pass. The upper limit of 458 is 8 boundary walls plus a
    // pair for each of the 15 * 15 interior posts.
    for (unsigned seed = 1; seed <= 40; seed++) {
        kill_all();
        wall_count = 0;
        add_boundary_walls();
        maze_mode = 0;
        random_seed(seed);
        capture_log();
        maze_toggle();
        captured_log();
        ASSERT_EQ(wall_count % 2, 0);
        ASSERT_GE(wall_count, 8);
        ASSERT_LE(wall_count, 458);
        std::set<std::pair<int, int>> starts;
        for (int k = 8; k < wall_count; k += 2) {
            const wall& w = walls[k];
            int gx = post_of(w.x1), gy = post_of(w.y1);
            EXPECT_TRUE(gx >= 1 && gx <= 15 && gy >= 1 && gy <= 15) << seed;
            EXPECT_TRUE(starts.insert({gx, gy}).second) << "two walls from one post, seed " << seed;
            EXPECT_DOUBLE_EQ(std::hypot(w.x2 - w.x1, w.y2 - w.y1), 32.0);
            // Only posts of the first row may lay a wall downwards.
            if (gy >= 2) {
                EXPECT_GE(w.y2, w.y1) << "a wall started downwards above the first row";
            }
            EXPECT_EQ(walls[k + 1].flags, wall_flag::back_face);
            EXPECT_EQ(walls[k + 1].x1, w.x2);
        }
    }
}

TEST_F(maze, every_post_westwards_gives_the_largest_maze)
{
    // Draw 0 means west for every post. No post is skipped, because its own position is still free
    // when its turn comes.
    const int west = 0;
    random_use_sequence(&west, 1);
    maze_generate();
    EXPECT_EQ(wall_count, 8 + 2 * 15 * 15);
    EXPECT_EQ((std::array{walls[8].x1, walls[8].y1, walls[8].x2, walls[8].y2}),
              (std::array{-224.0, -224.0, -256.0, -224.0}));
}

TEST_F(maze, a_post_with_both_ends_taken_gets_no_wall)
{
    // Post (1, 1) lays its wall east to (2, 1); post (2, 1) then tries west
    // six times, where both end posts already hold that wall.
    int draws[1 + 6 + 1];
    draws[0] = 1;                             // (1, 1) east
    for (int k = 1; k <= 6; k++)
        draws[k] = 4;                         // (2, 1) west, six times: both posts taken
    draws[7] = 1;                             // (3, 1) east, and east from there on
    random_use_sequence(draws, 8);
    maze_generate();
    // Walls 8 and 9 are the first pair, so index 10 is the next front. Post (2, 1) would have put
    // it at -192; -160 is post 3.
    EXPECT_EQ(walls[8].x1, -224.0);           // from post (1, 1)
    EXPECT_EQ(walls[10].x1, -160.0);          // next wall from post (3, 1): (2, 1) got none
}

TEST_F(maze, toggling_on_builds_the_maze_with_four_centre_drones)
{
    connect_client(0, place(0, 100, 100));
    capture_log();
    maze_toggle();
    EXPECT_EQ(captured_log(), "entering battle mode...\nentering maze mode...\n");
    close_clients_of_ended_turtles();
    EXPECT_EQ(clients[0].sock, -1);           // kill-all took every client's turtle
    EXPECT_EQ(maze_mode, 1);
    EXPECT_EQ(battle_mode, 1);
    EXPECT_EQ(walls_solid, 1);
    ASSERT_EQ(turtle_count, 4);
    // The centres of the four cells that meet at the middle of the field.
    const point centres[] = {{16, 16}, {-16, 16}, {16, -16}, {-16, -16}};
    for (int t = 0; t < 4; t++) {
        EXPECT_EQ(turtles[t].flags, flag::alive | flag::drone);
        EXPECT_EQ(turtles[t].score, 0);
        EXPECT_EQ(turtles[t].x(), centres[t].x);
        EXPECT_EQ(turtles[t].y(), centres[t].y);
    }

    int tid = turtle_spawn(0, 1);             // a new client starts in the south-west cell
    ASSERT_GE(tid, 0);
    EXPECT_LE(turtles[tid].x(), -224);
    EXPECT_LE(turtles[tid].y(), -224);
    EXPECT_EQ(turtles[tid].head, 0);

    capture_log();
    // Switching off clears the field again, the new client's turtle included, and leaves just the
    // boundary walls.
    maze_toggle();
    EXPECT_EQ(captured_log(), "exited from maze mode...\n");
    EXPECT_EQ(maze_mode, 0);
    EXPECT_EQ(battle_mode, 1);                // battle mode stays
    EXPECT_EQ(turtle_count, 0);
    EXPECT_EQ(wall_count, 8);
}
