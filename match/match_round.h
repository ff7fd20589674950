// One round of a match on the field, without its processes and its clock:
// the field set up for the round (the seed, so that the same seed gives the
// same maze and obstacles every time; the mode; the maze), then a look at
// the field after every frame that keeps each bot's tallies (the turtles
// named after it: NAME, or NAME-2, NAME-3 ... for its further turtles, each
// put on the bot's team), and tells when one team is left. The bots' hits are counted as they happen.
// Everything here runs under the world lock, on the thread of the frames.
#pragma once

#include <array>
#include <vector>

#include "core/world.h"
#include "match/match_results.h"
#include "match/match_plan.h"

class match_round {
public:
    match_round(const match_plan& m, int round);
    ~match_round();

    // The field as a fresh round starts: no turtles, the seed, the mode, the maze.
    void set_up_field();

    // After each frame.
    void watch();

    // Only one team still has turtles in the game, after at least two had.
    bool one_team_left() const;

    // The tallies as they stand, without the bots' statuses.
    std::vector<bot_result> tallies() const;

    // The bot a turtle belongs to, by its name; -1 for none.
    int bot_of(const char* name) const;

    // Some turtle of the bot has been on the field in this round.
    bool ever_connected(int bot) const { return connected[static_cast<size_t>(bot)]; }

private:
    const match_plan& plan;
    const int round;
    std::vector<bot_result> bots;
    std::vector<bool> connected;
    std::array<int32_t, MAX_TURTLE> ttl_before{};  // each slot's ttl at the frame before
    std::array<bool, 5> team_seen{};             // teams 0..4 that had a turtle in this round
    int teams_seen = 0;
    int teams_in_game = 0;

    static void count_hit(int shooter, int victim);
};
