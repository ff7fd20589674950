// Match results (see match_results.h).
#include "match/match_results.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/notice.h"
#include "core/sha256.h"
#include "web/json_documents.h"

// A bot's rank is one more than the number of bots that scored higher, so the vector keeps its
// order and a tie leaves a gap after it: scores 30, 20, 20, 10 give ranks 1, 2, 2, 4.
void rank_bots(std::vector<bot_result>& bots)
{
    for (bot_result& b : bots) {
        b.rank = 1;
        for (const bot_result& other : bots)
            b.rank += other.score > b.score ? 1 : 0;
    }
}

// Bots are matched across rounds by name, and each gets its entry where it first appears, which
// sets the order of the result. A round without a bot adds nothing to it; no rounds give an empty
// vector.
std::vector<bot_result> match_totals(const std::vector<round_result>& rounds)
{
    std::vector<bot_result> total;
    // Bot name, then status, then the rounds that ended so. Statuses come out in alphabetical
    // order, the rounds in the order they were passed.
    std::map<std::string, std::map<std::string, std::vector<int>>> by_bot;
    for (const round_result& r : rounds) {
        for (const bot_result& b : r.bots) {
            auto it = std::find_if(total.begin(), total.end(), [&b](const bot_result& t) { return t.name == b.name; });
            if (it == total.end()) {
                // The values follow the field order of bot_result, so a field put in between would
                // shift them. The team is that of the bot's first round, and the rounds' details
                // are not carried into the total.
                total.push_back(bot_result{b.name, b.team, 0, 0, 0, 0, 0, "ok", ""});
                // push_back may move the elements and leave the old iterator dangling, so it is
                // taken anew.
                it = total.end() - 1;
            }
            it->score += b.score;
            it->hits += b.hits;
            it->deaths += b.deaths;
            it->coins += b.coins;
            it->turns_cut += b.turns_cut;
            if (b.status != "ok")
                by_bot[b.name][b.status].push_back(r.round);
        }
    }
    // Crashes in rounds 2 and 5 and no connection in round 3 give "crashed in rounds 2, 5; never
    // connected in round 3". A bot with nothing noted gets an empty entry from the lookup and so
    // stays "ok".
    for (bot_result& t : total) {
        std::string status;
        for (const auto& [what, in_rounds] : by_bot[t.name]) {
            status += status.empty() ? "" : "; ";
            status += what + (in_rounds.size() > 1 ? " in rounds " : " in round ");
            for (size_t i = 0; i < in_rounds.size(); i++)
                status += (i ? ", " : "") + std::to_string(in_rounds[i]);
        }
        t.status = status.empty() ? "ok" : status;
    }
    // Ranking has to wait until the scores of all rounds are summed.
    rank_bots(total);
    return total;
}

namespace {

// A JSON string literal, quoted and escaped as the documents for browsers are.
std::string json_quote(const std::string& s)
{
    std::string out = "\"";
    append_json_escaped(out, s);
    return out + "\"";
}

// Sorts its own copy, so the caller's order stays; bots of equal rank keep the order they came in.
std::vector<bot_result> in_rank_order(std::vector<bot_result> bots)
{
    std::stable_sort(bots.begin(), bots.end(), [](const bot_result& a, const bot_result& b) { return a.rank < b.rank; });
    return bots;
}

void table_rows(std::string& out, const std::vector<bot_result>& bots)
{
    // The heading "bot" needs 3 columns even when the names are shorter.
    size_t width = 3;
    for (const bot_result& b : bots)
        width = std::max(width, b.name.size());
    char line[512];
    std::snprintf(line, sizeof line, "  %4s  %-*s  %4s  %7s  %5s  %6s  %5s  %s\n", "rank", static_cast<int>(width),
                  "bot", "team", "score", "hits", "deaths", "coins", "status");
    out += line;
    for (const bot_result& b : in_rank_order(bots)) {
        std::string status = b.status;
        if (!b.detail.empty())
            status += " (" + b.detail + ")";
        // Only the columns up to coins pass through the fixed buffer; status and detail are
        // appended as strings, so a long reason is not cut off.
        std::snprintf(line, sizeof line, "  %4d  %-*s  %4d  %7ld  %5ld  %6ld  %5ld  ", b.rank,
                      static_cast<int>(width), b.name.c_str(), b.team, b.score, b.hits, b.deaths, b.coins);
        out += line + status + "\n";
    }
}

// "detail" is there only when it has text and "turns_cut" only in lockstep, so a reader has to
// take both keys as optional.
std::string bot_json(const bot_result& b, bool lockstep)
{
    std::string out = "{\"name\": " + json_quote(b.name) + ", \"team\": " + std::to_string(b.team) +
                      ", \"score\": " + std::to_string(b.score) + ", \"hits\": " + std::to_string(b.hits) +
                      ", \"deaths\": " + std::to_string(b.deaths) + ", \"coins\": " + std::to_string(b.coins) +
                      ", \"rank\": " + std::to_string(b.rank) + ", \"status\": " + json_quote(b.status);
    if (!b.detail.empty())
        out += ", \"detail\": " + json_quote(b.detail);
    if (lockstep)
        out += ", \"turns_cut\": " + std::to_string(b.turns_cut);
    return out + "}";
}

// `indent` is that of the entries and needs at least two characters: the closing bracket stands
// two to the left, and substr(2) throws on a shorter string.
std::string bots_json(const std::vector<bot_result>& bots, const char* indent, bool lockstep)
{
    std::string out = "[";
    for (size_t i = 0; i < bots.size(); i++)
        out += (i ? ",\n" : "\n") + std::string(indent) + bot_json(bots[i], lockstep);
    return out + "\n" + std::string(indent).substr(2) + "]";
}

} // namespace

// Ranks are printed and sorted by as they stand, so rank_bots must have run on every round and on
// the total before.
std::string results_table(const std::vector<round_result>& rounds, const std::vector<bot_result>& total)
{
    std::string out;
    for (const round_result& r : rounds) {
        out += "round " + std::to_string(r.round) + " (" + std::to_string(r.ticks) + " ticks)\n";
        table_rows(out, r.bots);
    }
    out += "total\n";
    table_rows(out, total);
    return out;
}

match_about describe_match(const match_plan& m)
{
    match_about about;
    about.seed = m.seed;
    about.lockstep = m.lockstep;
    about.turn_timeout_ms = m.turn_timeout_ms;
    about.tick_rate = m.tick_rate;
    for (const bot_plan& b : m.bots) {
        std::string words;
        // The zero byte ends each word, so "a", "bc" and "ab", "c" give different digests.
        for (const std::string& w : b.run)
            words += w + '\0';
        about.bots.emplace_back(b.name, sha256_hex(words));
    }
    return about;
}

// Bots stay in the order given, not in rank order as in the table. The match part names either the
// turn timeout or the tick rate, whichever paced the match.
std::string results_json(const match_about& about, const std::vector<round_result>& rounds,
                         const std::vector<bot_result>& total)
{
    std::string out = "{\"match\": {\"seed\": " + std::to_string(about.seed) +
                      ", \"lockstep\": " + (about.lockstep ? "true" : "false") +
                      (about.lockstep ? ", \"turn_timeout_ms\": " + std::to_string(about.turn_timeout_ms)
                                      : ", \"tick_rate\": " + std::to_string(about.tick_rate)) +
                      ", \"version\": " + json_quote(PROGRAM_VERSION) + ", \"bots\": [";
    for (size_t i = 0; i < about.bots.size(); i++)
        out += (i ? ",\n" : "\n") + std::string("    {\"name\": ") + json_quote(about.bots[i].first) +
               ", \"run_sha256\": " + json_quote(about.bots[i].second) + "}";
    out += "]},\n\"rounds\": [";
    for (size_t i = 0; i < rounds.size(); i++) {
        out += (i ? ",\n" : "\n") + std::string("  {\"round\": ") + std::to_string(rounds[i].round) +
               ", \"ticks\": " + std::to_string(rounds[i].ticks) +
               ", \"bots\": " + bots_json(rounds[i].bots, "      ", about.lockstep) + "}";
    }
    out += "\n],\n\"total\": " + bots_json(total, "  ", about.lockstep) + "}\n";
    return out;
}
