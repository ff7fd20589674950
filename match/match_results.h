// The results of a match: per round and in total, each bot's score, hits,
// deaths, coins and rank, with how it fared (it ran, crashed, or never
// connected), and what the match ran with, so that it can be run again the
// same way. They are printed as a table and written beside the match file
// (match_results_path).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "match/match_plan.h"

// The detail of a bot that could not be started begins so.
constexpr const char* CANNOT_START = "cannot start: ";

struct bot_result {
    std::string name;
    int team = 0;
    long score = 0;
    long hits = 0;
    long deaths = 0;
    long coins = 0;
    int rank = 0;
    std::string status = "ok";   // "ok", "exited", "crashed", "never connected", "refused"
    std::string detail;          // how it ended, when it did not run to the end
    long turns_cut = 0;          // lockstep: turns in which it did not answer within the turn timeout
};

struct round_result {
    int round = 0;
    long ticks = 0;              // how long the round ran
    std::vector<bot_result> bots;
};

// Ranks 1.. by score, the higher first; equal scores share a rank.
void rank_bots(std::vector<bot_result>& bots);

// The sums over the rounds, ranked; a bot's status says in which rounds it
// crashed or never connected.
std::vector<bot_result> match_totals(const std::vector<round_result>& rounds);

// What the match ran with: its seed, lockstep (and the turn timeout) or the
// clock (and the tick rate), the program's version, and every bot's command
// line as the SHA-256 of its words, each followed by a zero byte (the
// digest of: printf '%s\0' WORD... | sha256sum).
struct match_about {
    unsigned seed = 0;
    bool lockstep = true;
    int turn_timeout_ms = 0;
    int tick_rate = 0;
    std::vector<std::pair<std::string, std::string>> bots; // name, fingerprint of its command line
};
match_about describe_match(const match_plan& m);

std::string results_table(const std::vector<round_result>& rounds, const std::vector<bot_result>& total);
std::string results_json(const match_about& about, const std::vector<round_result>& rounds,
                         const std::vector<bot_result>& total);
