// Running a tournament's matches on this machine: `parallel` fields at once,
// each a `quorvane match` process of its own (its field on free ports, its
// output in the match's log), exactly as the match would run by hand. A
// signal (SIGINT, SIGTERM) stops the matches that run, which leave no
// results, so that the next start runs them again. The caller's thread.
#pragma once

#include <functional>
#include <vector>

#include "match/tournament_results.h"

struct tournament_events {
    std::function<void(int running)> running;      // how many run: as it changes, and about once a second
    std::function<void(tournament_match&)> ended;  // its state is set
};

// Runs the matches (prepared, waiting); false when a signal stopped them.
bool run_matches_locally(const tournament_plan& t, const std::vector<tournament_match*>& pending,
                         const tournament_events& events);

// Sets the state of a match whose run has ended: from its results, else
// failed with the reason (`how` it ended and its log's last line).
void match_settle(const tournament_plan& t, tournament_match& m, const std::string& how);
