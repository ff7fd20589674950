// The standings of a tournament from the matches done so far, taken in the
// order they are numbered (not the order they ended in, so the same results
// give the same standings however the matches were spread over fields or
// nodes): each bot's rating with its uncertainty (Elo for matches of two,
// TrueSkill for melees), matches, wins and score, its rating after every
// counted match, and for every two bots how often they met and how the
// meetings went. Plain values; the caller's thread.
#pragma once

#include <vector>

#include "match/tournament_results.h"

enum class rating_system { elo, trueskill };

rating_system rating_system_of(tournament_format f);

struct bot_standing {
    int bot = 0;               // index into the tournament's bots
    double rating = 0;
    double uncertainty = 0;    // one standard deviation; infinite before any match
    int matches = 0;
    int wins = 0;              // matches it ended first in, alone
    int draws = 0;             // matches it ended first in with others
    long score = 0;
    int rounds = 0;
};

struct standings {
    rating_system system = rating_system::elo;
    std::vector<bot_standing> table;          // best rating first
    int counted = 0;                          // matches done
    // history[bot][k]: the bot's rating after the first k counted matches.
    std::vector<std::vector<double>> history;
    // For bots a and b: their meetings, and a's points from them (a win 1,
    // an equal score 1/2): a's win rate against b is points / meetings.
    std::vector<std::vector<int>> meetings;
    std::vector<std::vector<double>> points;
};

standings standings_of(const tournament_plan& t, const std::vector<tournament_match>& matches);
