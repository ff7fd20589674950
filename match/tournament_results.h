// The results folder of a tournament: a folder per match (its number, from
// 1, with leading zeros), holding the match file it was run from, the
// match's log, its recordings and its results file. A match counts as done
// when its results file is there, whole (the match writes it in one
// rename), every bot of it started, and its match file is the one the
// tournament file makes for it now (so a changed setting or bot runs its
// matches again); it is read from that file alone, so a match run twice (a
// resumed tournament, a cluster task run again) is still counted once. Plain
// files; the caller's thread.
#pragma once

#include <string>
#include <vector>

#include "match/tournament_plan.h"

enum class match_state { waiting, done, failed };

struct tournament_match {
    int index = 0;              // from 0, in the order of tournament_matches
    seating bots;
    uint32_t seed = 0;
    match_state state = match_state::waiting;
    std::vector<int> places;    // done: each seat's rank in the match (1 first; equal scores share it)
    std::vector<long> scores;   // done: each seat's score
    int rounds = 0;             // done: rounds the results hold
    std::string failure;        // failed: why
};

// The matches of the tournament with their seeds, all waiting.
std::vector<tournament_match> tournament_match_list(const tournament_plan& t);

// The folder of a match, its match file and its log.
std::string match_folder(const tournament_plan& t, const tournament_match& m);
std::string match_file_path(const tournament_plan& t, const tournament_match& m);
std::string match_log_path(const tournament_plan& t, const tournament_match& m);

// Sets the match's state from its folder: done (with its places and scores)
// or failed (a bot could not start; results that cannot be read) when its
// results are there, else waiting.
void match_read_results(const tournament_plan& t, tournament_match& m);

// Readies a match to be run: its folder, its match file (written whole), and
// no results of an earlier failed run. False with the reason.
bool match_prepare(const tournament_plan& t, const tournament_match& m, std::string& error);

// The last line the match wrote to its log, to say why it failed.
std::string match_log_last_line(const tournament_plan& t, const tournament_match& m);
