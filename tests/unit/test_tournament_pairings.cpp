// Who meets whom: every pair exactly `rounds` times in a round robin and a
// gauntlet, with the seats turned about; melee groups that spread the
// meetings evenly; and the same seed giving the same tournament.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "match/tournament_pairings.h"

namespace {

using pair_counts = std::map<std::pair<int, int>, int>;

pair_counts count_pairs(const std::vector<seating>& matches)
{
    pair_counts counts;
    for (const seating& m : matches)
        for (size_t i = 0; i < m.size(); i++)
            for (size_t j = i + 1; j < m.size(); j++)
                counts[{std::min(m[i], m[j]), std::max(m[i], m[j])}]++;
    return counts;
}

TEST(RoundRobin, EveryPairExactlyRoundsTimesEachSideFirstEqually)
{
    for (const int bots : {2, 3, 4, 7, 8}) {
        for (const int rounds : {1, 2, 4}) {
            const std::vector<seating> matches = round_robin_pairings(bots, rounds);
            ASSERT_EQ(matches.size(), size_t(bots * (bots - 1) / 2 * rounds));
            const pair_counts counts = count_pairs(matches);
            EXPECT_EQ(counts.size(), size_t(bots * (bots - 1) / 2));
            for (const auto& [pair, n] : counts)
                EXPECT_EQ(n, rounds) << bots << " bots, pair " << pair.first << "-" << pair.second;
            std::map<seating, int> ordered;
            for (const seating& m : matches) {
                ASSERT_EQ(m.size(), 2u);
                ASSERT_NE(m[0], m[1]);
                ordered[m]++;
            }
            if (rounds % 2 == 0) {
                for (const auto& [seats, n] : ordered)
                    EXPECT_EQ(n, rounds / 2) << bots << " bots: " << seats[0] << " first against " << seats[1];
            }
        }
    }
    // In one pass of eight bots, each sits first in three or four of its seven.
    std::map<int, int> first;
    for (const seating& m : round_robin_pairings(8, 1))
        first[m[0]]++;
    for (const auto& [bot, n] : first)
        EXPECT_TRUE(n == 3 || n == 4) << bot << " sat first " << n << " times";
}

TEST(Gauntlet, TheChallengerMeetsEachOtherRoundsTimesAndNobodyElseMeets)
{
    const std::vector<seating> matches = gauntlet_pairings(5, 2, 3);
    ASSERT_EQ(matches.size(), 12u);
    for (const auto& [pair, n] : count_pairs(matches)) {
        EXPECT_TRUE(pair.first == 2 || pair.second == 2);
        EXPECT_EQ(n, 3);
    }
    EXPECT_EQ(count_pairs(matches).size(), 4u);
    EXPECT_EQ(matches[0], (seating{2, 0}));
    EXPECT_EQ(matches[4], (seating{0, 2}));  // the next pass turns the seats about
}

struct melee_case {
    int bots, group_size, rounds;
};

TEST(Melee, GroupsSpreadTheMeetingsEvenly)
{
    const melee_case cases[] = {{8, 4, 7}, {9, 3, 8}, {10, 4, 9}, {12, 4, 11}, {5, 4, 6},
                                {20, 4, 19}, {16, 4, 15}, {30, 4, 29}, {3, 4, 2}, {7, 2, 6}};
    for (const melee_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bots << " bots in groups of " << c.group_size << ", " << c.rounds
                                        << " draws");
        const std::vector<seating> matches = melee_groups(c.bots, c.group_size, c.rounds, 1);
        std::vector<int> played(static_cast<size_t>(c.bots), 0);
        for (const seating& group : matches) {
            EXPECT_GE(group.size(), 2u);
            EXPECT_LE(group.size(), size_t(c.group_size));
            EXPECT_EQ(std::set<int>(group.begin(), group.end()).size(), group.size());
            for (const int b : group)
                played[static_cast<size_t>(b)]++;
        }
        // Every bot plays in every draw, but where pairs of an odd number
        // leave one out: then the draws it sits out differ by one at most.
        const auto [least, most] = std::minmax_element(played.begin(), played.end());
        if (c.group_size == 2 && c.bots % 2 == 1) {
            EXPECT_LE(*most - *least, 1);
        } else {
            EXPECT_EQ(*least, c.rounds);
            EXPECT_EQ(*most, c.rounds);
        }
        // Meetings differ by two at most between any two pairs, where
        // groups drawn at random leave pairs that never met beside pairs
        // that met six times or more.
        const pair_counts counts = count_pairs(matches);
        int fewest = counts.size() == size_t(c.bots * (c.bots - 1) / 2) ? c.rounds : 0, most_often = 0;
        for (const auto& [pair, n] : counts) {
            fewest = std::min(fewest, n);
            most_often = std::max(most_often, n);
        }
        EXPECT_LE(most_often - fewest, 2);
    }
    // Eight bots in groups of four over seven draws can meet exactly three
    // times each: the draws find it.
    for (const auto& [pair, n] : count_pairs(melee_groups(8, 4, 7, 1)))
        EXPECT_EQ(n, 3);
}

TEST(Melee, TheSameSeedGivesTheSameGroups)
{
    EXPECT_EQ(melee_groups(12, 4, 5, 7), melee_groups(12, 4, 5, 7));
    EXPECT_NE(melee_groups(12, 4, 5, 7), melee_groups(12, 4, 5, 8));
}

TEST(MatchSeed, FixedMixedAndDistinct)
{
    std::set<uint32_t> seeds;
    for (int i = 0; i < 1000; i++)
        seeds.insert(match_seed(1, i));
    EXPECT_EQ(seeds.size(), 1000u);
    EXPECT_EQ(match_seed(1, 0), match_seed(1, 0));
    EXPECT_NE(match_seed(1, 0), match_seed(2, 0));
}

} // namespace
