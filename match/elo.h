// Elo ratings for matches of two: the expected score of one side against the
// other, the rating after a stretch of games, and how far a rating can be
// trusted after the games it rests on. Plain arithmetic, no state: any
// thread, no lock.
#pragma once

#include <vector>

constexpr double ELO_START = 1500;  // every bot's rating before its first match
constexpr double ELO_K = 32;        // the largest step one game can make

// What a player rated `rating` is expected to score, from 0 to 1, against
// one rated `opponent`.
double elo_expected(double rating, double opponent);

// The rating after games that were expected to bring `expected` points and
// brought `scored` (a win 1, a draw 1/2, a loss 0, summed).
double elo_updated(double rating, double expected, double scored, double k = ELO_K);

// The standard error of a rating, in rating points, from the expected scores
// of the games it rests on (each against its opponent's rating now): the
// inverse square root of the games' information, so a rating that rests on
// more, and closer, games is known better. Infinite without games.
double elo_deviation(const std::vector<double>& expected_scores);
