/*
 * Tests buying, dropping, picking up and throwing coins, the search for coins near a turtle, and
 * the watch that reports them as events. A coin moves between the bank, a turtle's purse and the
 * field; on the field its slot in coins is linked into the list of its coin_grid cell, and its ord
 * gives its rank in placing order. The tests call the coin functions directly or send O commands,
 * and many of them end with expect_invariants, which recounts everything from the arrays.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sim/coins.h"
#include "sim/motion.h"
#include "world_fixture.h"

namespace {
class coins_test : public world_test {
protected:
    // Turtle t buys ten coins and drops one where it stands.
    static void drop_one(int t)
    {
        // Leaves nine coins in t's purse and 290 in a bank that was full. A failing ASSERT returns
        // from this helper alone, so the calling test still runs on.
        ASSERT_EQ(coin_buy(t), 0);
        ASSERT_EQ(coin_drop(t), 0);
    }

    static int active_coins()
    {
        int n = 0;
        for (const coin& c : coins)
            n += (c.flags & coin_flag::active) != 0;
        return n;
    }

    static int purses()
    {
        int n = 0;
        // Sums over the whole table without looking at flags, so coins held in a slot that is not
        // alive still count.
        for (const turtle& t : turtles)
            n += t.ncoin;
        return n;
    }

    // The bank, the purses and the field hold all 300 coins; the ord values
    // are 0..n-1; every cell list holds exactly the active coins of its cell.
    static void expect_invariants()
    {
        EXPECT_EQ(coin_bank + purses() + active_coins(), MAX_COIN);
        std::vector<int> ords;
        for (int k = 0; k < MAX_COIN; k++) {
            if (coins[k].flags & coin_flag::active) {
                // coin_count is an upper bound on the slots in use, not the number of active
                // coins: picking can leave free slots below it.
                EXPECT_LT(k, coin_count);
                ords.push_back(coins[k].ord);
            } else {
                EXPECT_EQ(coins[k].ord, -1);
            }
        }
        // Slots are reused, so ord need not rise with the slot number. Once sorted, the values
        // must read 0 to n-1, which rules out gaps and duplicates.
        std::sort(ords.begin(), ords.end());
        for (size_t n = 0; n < ords.size(); n++)
            EXPECT_EQ(ords[n], static_cast<int>(n));
        int listed = 0;
        for (int j = 0; j < GRID_CELLS; j++) {
            for (int i = 0; i < GRID_CELLS; i++) {
                int last_ord = -1;
                // The grid holds the first slot of each cell's list, next links to the following
                // one, and a negative value ends the list.
                for (int k = coin_grid[j * GRID_CELLS + i]; k >= 0; k = coins[k].next) {
                    listed++;
                    EXPECT_TRUE(coins[k].flags & coin_flag::active);
                    grid_index g = grid_cell(coins[k].x, coins[k].y);
                    EXPECT_EQ(g.i, i);
                    EXPECT_EQ(g.j, j);
                    EXPECT_GT(coins[k].ord, last_ord); // in placing order
                    last_ord = coins[k].ord;
                }
            }
        }
        // The loop has shown that listed coins are active, in their right cell and not repeated.
        // Equal totals then prove that no active coin is missing from the lists.
        EXPECT_EQ(listed, active_coins());
    }
};
} // namespace

TEST_F(coins_test, buying_empties_the_bank_in_tens)
{
    place(0, 0, 0);
    for (int k = 0; k < 30; k++)
        ASSERT_EQ(coin_buy(0), 0);
    EXPECT_EQ(turtles[0].ncoin, 300);
    EXPECT_EQ(coin_bank, 0);
    EXPECT_EQ(coin_buy(0), -1);
    EXPECT_EQ(coin_place_random(), -1);
    expect_invariants();
}

TEST_F(coins_test, drops_stack_in_one_cell_and_picking_closes_the_order)
{
    place(0, 40, -40);
    coin_buy(0);
    ASSERT_EQ(coin_drop(0), 0);
    ASSERT_EQ(coin_drop(0), 0);
    EXPECT_EQ(coins[0].ord, 0);
    EXPECT_EQ(coins[1].ord, 1);
    grid_index g = grid_cell(40, -40);
    EXPECT_EQ(coin_grid[g.j * GRID_CELLS + g.i], 0);
    EXPECT_EQ(coins[0].next, 1);
    EXPECT_EQ(coin_nearest(0).count, 2);
    EXPECT_EQ(coin_pick(0), 0);               // equal distances: the first in the list
    EXPECT_FALSE(coins[0].flags & coin_flag::active);
    // Picking the coin with ord 0 moves the later ones down, so coin 1 goes from 1 to 0.
    EXPECT_EQ(coins[1].ord, 0);
    EXPECT_EQ(turtles[0].ncoin, 9);
    ASSERT_EQ(coin_drop(0), 0);               // the lowest free slot is reused, on top
    // The slot number does not decide the rank: slot 0 is now the newest coin, so it gets ord 1
    // and hangs behind coin 1 in the list.
    EXPECT_EQ(coins[0].ord, 1);
    EXPECT_EQ(coins[1].next, 0);
    expect_invariants();
}

TEST_F(coins_test, reach_is_below_twenty)
{
    place(0, 0, 0);
    place(1, 20, 0);
    drop_one(1);
    EXPECT_EQ(coin_nearest(0).count, 0);      // exactly 20 away is not near
    // Picking with nothing in reach also returns 0, so the purse has to show that no coin was
    // taken.
    EXPECT_EQ(coin_pick(0), 0);
    EXPECT_EQ(turtles[0].ncoin, 0);
    // The distance is now 19.999, just under the limit.
    turtles[0].path[0].x = 0.001;
    EXPECT_EQ(coin_nearest(0).count, 1);
    EXPECT_EQ(coin_drop(0), -1);              // an empty purse drops nothing
    expect_invariants();
}

TEST_F(coins_test, the_near_search_crosses_cell_borders)
{
    place(0, -1, -1);                         // cell (7, 7)
    coin_buy(0);
    // Seen from (-1, -1) the drops lie 0, about 8.5, about 12.7 and 18 away, all under 20 but on
    // both sides of x = 0 and y = 0. A search of the turtle's own cell alone would miss some.
    for (point p : {point{-1, -1}, point{5, 5}, point{-10, 8}, point{-1, -19}}) {
        turtles[0].path[0] = p;
        coin_drop(0);
    }
    turtles[0].path[0] = {-1, -1};
    coin_search near = coin_nearest(0);
    EXPECT_EQ(near.count, 4);
    EXPECT_EQ(near.id, 0);
    turtles[0].path[0] = {5.5, 5.5};
    EXPECT_EQ(coin_nearest(0).id, 1);
}

TEST_F(coins_test, a_drop_needs_a_place_on_the_field)
{
    place(0, 256.5, 0);                       // possible while walls are not solid
    coin_buy(0);
    EXPECT_EQ(coin_drop(0), -1);
    // A refused drop must leave the coin in the purse, or the total of 300 would no longer hold.
    EXPECT_EQ(turtles[0].ncoin, 10);
    EXPECT_EQ(coin_count, 0);
    turtles[0].path[0] = {256, 256};          // the far corner belongs to the last cell
    ASSERT_EQ(coin_drop(0), 0);
    EXPECT_EQ(coin_grid[GRID_CELLS * GRID_CELLS - 1], 0);
    EXPECT_EQ(coin_pick(0), 0);
    EXPECT_EQ(turtles[0].ncoin, 10);
    expect_invariants();
}

TEST_F(coins_test, a_turtle_far_off_the_field_has_no_cell_near_it)
{
    place(0, 250, -250);
    coin_buy(0);
    ASSERT_EQ(coin_drop(0), 0);
    for (point far : {point{1e300, -1e300}, point{-1e12, 250}, point{265, -250}}) {
        grid_index g = grid_cell(far.x, far.y);
        // An index of -1 or GRID_CELLS is one step outside the grid, so the border cells are still
        // among its neighbours and their coins can be found.
        bool cell_near = (g.i >= -1 && g.i <= GRID_CELLS && g.j >= -1 && g.j <= GRID_CELLS);
        EXPECT_EQ(cell_near, far.x == 265) << far.x;
        // Small enough that the search can step to the neighbours without overflow.
        EXPECT_TRUE(std::abs(g.i) <= 2 * GRID_CELLS && std::abs(g.j) <= 2 * GRID_CELLS) << far.x;
        turtles[0].path[0] = far;
        EXPECT_EQ(coin_nearest(0).count, far.x == 265 ? 1 : 0) << far.x; // 15 from the coin: near
        coin_watch();
    }
}

TEST_F(coins_test, throwing_places_one_coin_from_the_bank)
{
    // The first draw sets x and the second y. The draws 0 and 32767 land on -246 and 246, ten
    // units inside the edges at 256.
    const int draws[] = {0, 32767};
    random_use_sequence(draws, 2);
    ASSERT_EQ(coin_place_random(), 0);
    EXPECT_DOUBLE_EQ(coins[0].x, -246);
    EXPECT_DOUBLE_EQ(coins[0].y, 246);
    EXPECT_EQ(coin_bank, 299);
    EXPECT_EQ(coin_count, 1);
    expect_invariants();
}

TEST_F(coins_test, the_watch_reports_each_approach_once)
{
    place(0, 0, 0);
    place(1, 100, 100);
    drop_one(1);
    coin_watch();
    EXPECT_EQ(turtles[0].events, 0u);
    turtles[0].path[0] = {100, 90};
    coin_watch();
    EXPECT_EQ(turtles[0].events, event::coin_near);
    // Turtle 1 still stands on the coin it dropped, so it gets the event as well.
    EXPECT_EQ(turtles[1].events, event::coin_near);
    turtles[0].events = 0;
    coin_watch();
    EXPECT_EQ(turtles[0].events, 0u);
    // Fifty units away the turtle is out of reach. The watch has to run once out here to notice
    // that; without this call the return to (100, 95) would look like one unbroken stay and raise
    // no event.
    turtles[0].path[0] = {100, 50};
    coin_watch();
    turtles[0].path[0] = {100, 95};
    coin_watch();
    EXPECT_EQ(turtles[0].events, event::coin_near);
}

TEST_F(coins_test, the_watch_ignores_robots_zombies_obstacles_and_drones)
{
    place(0, 0, 0);
    drop_one(0);
    for (uint32_t kind : {flag::robot, flag::zombie, flag::obstacle, flag::drone}) {
        // The turtle stands on its own coin throughout, so its kind is the one thing that can keep
        // the event away.
        turtles[0].flags = flag::alive | kind;
        turtles[0].events = 0;
        coin_watch();
        EXPECT_EQ(turtles[0].events, 0u) << kind;
    }
}

TEST_F(coins_test, counts_are_conserved_through_any_sequence_of_commands)
{
    for (int t = 0; t < 3; t++)
        place(t, -200 + 150 * t, 0);
    // A fixed seed repeats the same steps on each run, so a failure can be reproduced.
    random_seed(7);
    for (int step = 0; step < 3000; step++) {
        int t = random_next() % 3;
        switch (random_next() % 6) {
        // Results are ignored on purpose: an empty bank, an empty purse or a spot off the field
        // may refuse a step, and the totals must hold then too.
        case 0: coin_buy(t); break;
        case 1: case 2: coin_drop(t); break;
        case 3: coin_pick(t); break;
        case 4: coin_place_random(); break;
        default: turtle_forward(t, (random_next() % 41) - 20); turtle_turn(t, random_next() % 90); break;
        }
    }
    EXPECT_GT(active_coins(), 0);
    expect_invariants();
}

TEST_F(coins_test, coin_commands)
{
    tick = 3;
    connect_client(0, place(0, 0, 0));
    // The rows run in order on one world, so each builds on the last: ten coins are bought, one is
    // dropped and one thrown, which makes two on the field and nine in the purse. A plain O is
    // paced but leaves the purse at nine.
    struct { const char* cmd; const char* reply; int paced; } cases[] = {
        {"O B", "OK @ 3 0\n", 0},
        {"Q O", "10 OK @ 3 0\n", 0},
        {"O S", "OK @ 3 0\n", 1},
        {"O +", "OK @ 3 0\n", 1},
        {"Q C", "2 OK @ 3 0\n", 0},
        {"O", "OK @ 3 0\n", 1},
        {"Q O", "9 OK @ 3 0\n", 0},
        {"O X", "OK @ 3 0\n", 1},
    };
    for (auto c : cases) {
        clients[0].frame_wait = 0;
        EXPECT_EQ(command(0, c.cmd), c.reply) << c.cmd;
        EXPECT_EQ(clients[0].frame_wait, c.paced) << c.cmd;
    }
    // 300 less the ten bought and the one thrown; picking up returns a coin to the purse, not to
    // the bank.
    EXPECT_EQ(coin_bank, 289);
    expect_invariants();
}
