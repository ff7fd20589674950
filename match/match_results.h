// The results of a match: per round and in total, each bot's score, hits,
// deaths, coins and rank, with how it fared (it ran, crashed, or never
// connected). They are printed as a table and written as results.json.
#pragma once

#include <string>
#include <vector>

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

std::string results_table(const std::vector<round_result>& rounds, const std::vector<bot_result>& total);
std::string results_json(const std::vector<round_result>& rounds, const std::vector<bot_result>& total);
