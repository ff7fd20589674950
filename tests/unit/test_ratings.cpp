// Elo and TrueSkill against their published worked examples, and what the
// uncertainty of an Elo rating does as games are added.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "match/elo.h"
#include "match/trueskill.h"

namespace {

TEST(Elo, FiveGameExample)
{
    // A player rated 1613 meets 1609 (lost), 1477 (drew), 1388 (won), 1586
    // (won) and 1720 (lost): expected 2.867, scored 2.5, new rating 1601 at K = 32.
    const double opponents[] = {1609, 1477, 1388, 1586, 1720};
    const double expected_each[] = {0.506, 0.686, 0.785, 0.539, 0.351};
    double expected = 0;
    for (int i = 0; i < 5; i++) {
        const double e = elo_expected(1613, opponents[i]);
        EXPECT_NEAR(e, expected_each[i], 0.0005) << opponents[i];
        expected += e;
    }
    EXPECT_NEAR(expected, 2.867, 0.0005);
    EXPECT_EQ(std::lround(elo_updated(1613, expected, 2.5)), 1601);
    // Expected scores of the two sides add up to one.
    EXPECT_DOUBLE_EQ(elo_expected(1700, 1500) + elo_expected(1500, 1700), 1.0);
}

TEST(Elo, DeviationShrinksWithGamesAndIsWidestAmongEquals)
{
    EXPECT_TRUE(std::isinf(elo_deviation({})));
    const double four = elo_deviation(std::vector<double>(4, 0.5));
    const double sixteen = elo_deviation(std::vector<double>(16, 0.5));
    EXPECT_NEAR(four / sixteen, 2.0, 1e-12);  // four times the games, half the error
    // Lopsided games tell less than even ones.
    EXPECT_GT(elo_deviation(std::vector<double>(4, 0.95)), four);
    // Four even games: (400 / ln 10) / sqrt(4 * 1/4) points.
    EXPECT_NEAR(four, 400 / std::log(10.0), 1e-9);
}

// Published TrueSkill examples: fresh players (mu 25, sigma 25/3, beta 25/6,
// tau 25/300, draw probability 0.1), each on a side of its own. They are
// given to three decimals; the chain of eight settles within one unit of the
// last (a middle player's sigma comes to 4.8745 where 4.874 is printed).
struct free_for_all {
    std::vector<int> places;
    std::vector<skill> after;
};

TEST(TrueSkill, PublishedExamples)
{
    const free_for_all examples[] = {
        {{1, 2}, {{29.396, 7.171}, {20.604, 7.171}}},
        {{1, 1}, {{25.000, 6.458}, {25.000, 6.458}}},
        {{1, 2, 3, 4, 5, 6, 7, 8},
         {{36.771, 5.749}, {32.242, 5.133}, {29.074, 4.943}, {26.322, 4.874},
          {23.678, 4.874}, {20.926, 4.943}, {17.758, 5.133}, {13.229, 5.749}}},
        {{1, 1, 1, 1, 1, 1, 1, 1},
         {{25.000, 4.592}, {25.000, 4.583}, {25.000, 4.576}, {25.000, 4.573},
          {25.000, 4.573}, {25.000, 4.576}, {25.000, 4.583}, {25.000, 4.592}}},
    };
    for (const free_for_all& e : examples) {
        std::vector<skill> players(e.places.size());
        trueskill_rate(players, e.places);
        for (size_t i = 0; i < players.size(); i++) {
            EXPECT_NEAR(players[i].mu, e.after[i].mu, 0.001) << e.places.size() << " players, " << i;
            EXPECT_NEAR(players[i].sigma, e.after[i].sigma, 0.001) << e.places.size() << " players, " << i;
        }
    }
}

TEST(TrueSkill, PlacesNotListOrderDecideAndUpsetsMoveMore)
{
    // The same match listed the other way round gives the same ratings.
    std::vector<skill> players(3);
    trueskill_rate(players, {3, 1, 2});
    EXPECT_NEAR(players[1].mu, 31.675, 0.0005);
    EXPECT_NEAR(players[2].mu, 25.000, 0.0005);
    EXPECT_NEAR(players[0].mu, 18.325, 0.0005);

    // A favourite's expected win moves it less than an outsider's upset.
    std::vector<skill> expected{{30, 3}, {20, 3}}, upset{{30, 3}, {20, 3}};
    trueskill_rate(expected, {1, 2});
    trueskill_rate(upset, {2, 1});
    EXPECT_LT(expected[0].mu - 30, upset[1].mu - 20);
    EXPECT_GT(expected[0].mu, 30);
    EXPECT_LT(upset[0].mu, 30);
}

} // namespace
