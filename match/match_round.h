// One round of a match on the field, without its processes and its clock:
// the field set up for the round (the seed, so that the same seed gives the
// same maze and obstacles every time; the mode; the maze; the tick from 0),
// then a look at the field after every frame that keeps each bot's tallies
// and tells when one team is left. A turtle is a bot's when the bot's own
// code (match/bot_codes.h) had it born, whatever the bot calls it: the
// match names it NAME, or NAME-2, NAME-3 ... for the bot's further turtles,
// and keeps it on the bot's team. The bots' hits are counted as they happen.
// Everything here runs under the world lock: the frames' part on their
// thread, a turtle's admission on the server's.
#pragma once

#include <array>
#include <atomic>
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

    // A bot's code has had turtle tid born (the server, before any command of it).
    void admitted(int bot, int tid);

    // Turtle tid's client did not answer within a lockstep turn's timeout.
    void count_cut_turn(int tid);

    // The bot that turtle tid belongs to; -1 for none (a robot, or a turtle
    // no bot's code let in).
    int bot_of_turtle(int tid) const;

    // Some turtle of the bot has been on the field in this round.
    bool ever_connected(int bot) const { return connected[static_cast<size_t>(bot)].load(); }

private:
    const match_plan& plan;
    const int round;
    std::vector<bot_result> bots;
    // Set by the server thread (under the world lock), read by the match's thread.
    std::vector<std::atomic<bool>> connected;
    std::vector<int> admissions;                   // turtles each bot has had born
    struct credit {
        int bot = -1;
        uint32_t generation = 0;                   // the slot's turtle it was given to
    };
    std::array<credit, MAX_TURTLE> credits{};
    std::array<int32_t, MAX_TURTLE> ttl_before{};  // each slot's ttl at the frame before
    std::array<bool, 5> team_seen{};             // teams 0..4 that had a turtle in this round
    int teams_seen = 0;
    int teams_in_game = 0;

    static void count_hit(int shooter, int victim);
    static void admit(int bot, int tid);
};
