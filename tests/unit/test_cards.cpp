/*
 * Checks the card pile, first through card_place and then through the Z command a client sends.
 * Card n lives in slot n - 1, and card_order lists slots from the top down. Placing a card moves
 * its slot to the front, while lifting it only clears its active flag. The expected orders assume
 * that each test starts with the slots in ascending order.
 */
#include <algorithm>

#include "sim/cards.h"
#include "world_fixture.h"

using cards_test = world_test;

namespace {
bool is_permutation_of_slots()
{
    // Sorting a copy leaves the real order alone; a lost or doubled slot shows up as sorted[s] !=
    // s.
    fixed_table<int32_t, MAX_CARD> sorted = card_order;
    std::sort(sorted.begin(), sorted.end());
    for (int s = 0; s < MAX_CARD; s++)
        if (sorted[s] != s)
            return false;
    return true;
}
} // namespace

TEST_F(cards_test, the_last_placed_card_lies_on_top)
{
    card_place(1, 0, 0);
    card_place(2, 10, 10);
    EXPECT_EQ((std::array{card_order[0], card_order[1], card_order[2]}), (std::array{1, 0, 2}));
    card_place(1, 5, 5);                      // moves card 1 and raises it
    EXPECT_EQ((std::array{card_order[0], card_order[1], card_order[2]}), (std::array{0, 1, 2}));
    EXPECT_EQ(cards[0].x, 5);
    // Slot 52 moves to the front and the others shift down one, so slot 51 ends up last.
    card_place(53, 1, 2);                     // the joker, from the bottom of the order
    EXPECT_EQ((std::array{card_order[0], card_order[1], card_order[52]}), (std::array{52, 0, 51}));
    EXPECT_TRUE(is_permutation_of_slots());
}

TEST_F(cards_test, lifting_keeps_the_place_in_the_order)
{
    card_place(1, 0, 0);
    card_place(2, 0, 0);
    card_place(-2, 0, 0);
    EXPECT_FALSE(cards[1].flags & card_flag::active);
    EXPECT_EQ(card_order[0], 1);
    card_place(1, 0, 0);
    card_place(2, 0, 0);                      // back, on top
    EXPECT_TRUE(cards[1].flags & card_flag::active);
    EXPECT_EQ(card_order[0], 1);
    // Numbers beyond the 53 cards, and zero, must not disturb the order.
    for (int n : {54, -54, 0}) {
        fixed_table<int32_t, MAX_CARD> before = card_order;
        card_place(n, 9, 9);
        EXPECT_EQ(card_order, before) << n;
    }
    EXPECT_TRUE(is_permutation_of_slots());
}

TEST_F(cards_test, card_commands_and_reset)
{
    connect_client(0, place(0, 0, 0));
    for (const char* cmd : {"Z 5 10 20", "Z 6 -30 40", "Z 54 0 0", "Z -54 0 0"})
        EXPECT_EQ(command(0, cmd), "OK @ 0 0\n") << cmd;
    EXPECT_EQ(cards[4].y, 20);
    EXPECT_EQ(card_order[0], 5);
    EXPECT_EQ(command(0, "Z 7 nan 0"), "ERR @ 0 0\n"); // a corner must be a number
    EXPECT_FALSE(cards[6].flags & card_flag::active);
    // Lifting ignores the corner, so nan passes here although it is refused when placing card 7.
    for (const char* cmd : {"Z -5 nan 0", "Z 54 inf nan"}) // the point is not used
        EXPECT_EQ(command(0, cmd), "OK @ 0 0\n") << cmd;
    EXPECT_FALSE(cards[4].flags & card_flag::active);
    EXPECT_EQ(cards[4].y, 20);
    EXPECT_EQ(command(0, "Z 0"), "OK @ 0 0\n");
    for (int s = 0; s < MAX_CARD; s++) {
        EXPECT_EQ(card_order[s], s);
        EXPECT_FALSE(cards[s].flags & card_flag::active);
    }
}
