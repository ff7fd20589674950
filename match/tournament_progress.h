// What a running tournament shows: on a terminal, a progress line (matches
// done of all, failed, running, time left) above the standings as they
// stand, redrawn in place; elsewhere (a log, a pipe) one line per match that
// ends. Both on standard error; the caller's thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "match/tournament_results.h"

class tournament_progress {
public:
    tournament_progress(const tournament_plan& t, const std::vector<tournament_match>& matches, bool terminal);

    // A match has ended, its state set.
    void ended(const tournament_match& m);

    // Now and then while waiting: how many matches run (on a terminal the
    // line and its clock are redrawn).
    void update(int running);

    // "about 2 min 10 s left" from the matches ended in this run; "" before one has.
    std::string time_left() const;

private:
    const tournament_plan& plan;
    const std::vector<tournament_match>& matches;
    const bool terminal;
    const std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    int ended_here = 0;
    int running_now = 0;
    int lines_drawn = 0;

    std::string progress_line() const;
    void redraw();
};
