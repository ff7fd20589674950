// Bots let into a maze one at a time: the next waits for a turtle of the one
// before and for the birth cell to be free, each within its time; a refused
// bot is started again while its time lasts, and reported as refused.
#include <gtest/gtest.h>

#include "match/bot_entry.h"

namespace {

using std::chrono::seconds;
using action = bot_entry::action;

const entry_clock::time_point t0{};

TEST(BotEntry, EachBotWaitsForTheOneBeforeAndForTheCell)
{
    bot_entry entry(3, t0);
    EXPECT_EQ(entry.step(t0, false, 0, false, false), action::start);
    EXPECT_EQ(entry.current(), 0u);
    EXPECT_EQ(entry.step(t0 + seconds(1), false, 0, false, false), action::none); // not on the field yet
    EXPECT_EQ(entry.step(t0 + seconds(2), true, 0, true, false), action::none);   // on it, in the cell
    EXPECT_EQ(entry.current(), 1u);
    EXPECT_EQ(entry.step(t0 + seconds(3), true, 0, false, false), action::none);  // the cell is taken
    EXPECT_EQ(entry.step(t0 + seconds(4), false, 0, false, false), action::start);
    // Bot 1 ends without a turtle: bot 2's turn, and the cell never frees: it
    // starts when its time is up.
    EXPECT_EQ(entry.step(t0 + seconds(5), false, 0, false, true), action::none);
    EXPECT_EQ(entry.current(), 2u);
    EXPECT_EQ(entry.step(t0 + seconds(9), true, 0, false, false), action::none);
    EXPECT_EQ(entry.step(t0 + seconds(10), true, 0, false, false), action::start);
    EXPECT_FALSE(entry.all_in());
    EXPECT_EQ(entry.step(t0 + seconds(15), true, 0, false, false), action::none); // its time is up
    EXPECT_TRUE(entry.all_in());
    EXPECT_EQ(entry.step(t0 + seconds(16), false, 0, false, false), action::none);
    for (size_t b = 0; b < 3; b++)
        EXPECT_FALSE(entry.was_refused(b));
}

TEST(BotEntry, ARefusedBotStartsAgainWhileItsTimeLasts)
{
    // Refused twice, then it gets its turtle.
    bot_entry lucky(1, t0);
    EXPECT_EQ(lucky.step(t0, false, 7, false, false), action::start);
    EXPECT_EQ(lucky.step(t0 + seconds(1), false, 8, false, false), action::stop);
    EXPECT_EQ(lucky.step(t0 + seconds(1), false, 8, false, true), action::start);
    EXPECT_EQ(lucky.step(t0 + seconds(2), false, 9, false, false), action::stop);
    EXPECT_EQ(lucky.step(t0 + seconds(2), false, 9, false, true), action::start);
    EXPECT_EQ(lucky.step(t0 + seconds(3), false, 9, true, false), action::none);
    EXPECT_TRUE(lucky.all_in());

    // Refused every time: ENTRY_TRIES starts, then it is given up.
    bot_entry unlucky(2, t0);
    uint32_t refused = 0;
    int starts = 0;
    for (int k = 0; k < 100 && unlucky.current() == 0; k++) {
        const action a = unlucky.step(t0, false, refused, false, false);
        starts += a == action::start ? 1 : 0;
        refused += a == action::start ? 1 : 0; // each start is refused
    }
    EXPECT_EQ(starts, ENTRY_TRIES);
    EXPECT_EQ(unlucky.current(), 1u);
    EXPECT_TRUE(unlucky.was_refused(0));
    EXPECT_FALSE(unlucky.was_refused(1));

    // Refused when its time is up: no second try.
    bot_entry late(1, t0);
    EXPECT_EQ(late.step(t0 + ENTRY_WAIT, true, 0, false, false), action::start);
    EXPECT_EQ(late.step(t0 + ENTRY_WAIT, true, 1, false, false), action::none);
    EXPECT_TRUE(late.all_in());
    EXPECT_TRUE(late.was_refused(0));
}

} // namespace
