// The bots of a match round as processes: started all at once on an open
// field, one at a time in a maze (match/bot_entry.h), watched after every
// frame, stopped at the round's end with each one's status. In lockstep no
// frame runs while a bot comes in: its first connection is taken before the
// next bot starts and before the next frame, however long it takes to start,
// so every run gives its turtle the same slot and birthplace. Runs on the
// match's thread; the processes are also reachable through bots_stop_all for
// a match ended by a signal.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "match/bot_entry.h"
#include "match/bot_process.h"
#include "match/match_plan.h"
#include "match/match_results.h"
#include "match/match_round.h"

constexpr std::chrono::milliseconds EXIT_GRACE{1000};

class round_bots {
public:
    // Starts the bots of an open field for round `round`; `now` is the
    // round's start on its clock. Each bot's output goes to its log.
    round_bots(const match_plan& m, int round, entry_clock::time_point now);

    // After each frame, with what the field showed in it and the round's clock.
    void after_frame(const match_round& round, bool cell_taken, entry_clock::time_point now);

    // Some bot still plays or is still to come. In lockstep a bot plays while
    // it is connected, a fact of the frames rather than of the process table,
    // so every run ends the round in the same frame.
    bool any_left() const;

    // Stops them all; each one's status in the round. `playing`: the bots
    // that still have a connection. In lockstep a bot that has left the field
    // is given EXIT_GRACE to end by itself first, and one still playing is
    // reported as stopped at the end whatever its process did in that last
    // moment, so that the statuses too are the same in every run.
    void finish(const match_round& round, const std::vector<bool>& playing, std::vector<bot_result>& results);

private:
    const match_plan& plan;
    const int round;
    bot_entry entry;
    std::vector<bool> tried, started;
    std::vector<std::string> start_errors;

    void start(size_t b);
    // Bot b polled; whether it still runs.
    bool poll(size_t b);
    void let_in(const match_round& round, bool cell_taken, entry_clock::time_point now);
};

// For a match ended by a signal: stops every bot that runs, and holds the
// bots' lock from then on so that none is started after. Any thread.
void bots_stop_all();
