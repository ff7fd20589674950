// The standings' table and JSON (see tournament_report.h).
#include "match/tournament_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns finished standings and the match list into text: a table with aligned columns and a JSON
// document. Both number the rows from 1 in the order they come, so the standings must arrive
// sorted, best first. Bots travel as indices into the plan's list and are turned into names here.
// The helpers for folders, logs and recordings build paths relative to the results folder, and
// standings_json adds them to a match according to its state.
const char* state_name(match_state s)
{
    return s == match_state::done ? "done" : s == match_state::failed ? "failed" : "waiting";
}

// JSON has no way to write infinity or NaN, so such a value becomes null.
json_document number_or_null(double x)
{
    return std::isfinite(x) ? json_document(x) : json_document(nullptr);
}

// A bot with no rounds gets 0 instead of a division by zero.
double per_round(const bot_standing& b)
{
    return b.rounds ? static_cast<double>(b.score) / b.rounds : 0;
}

} // namespace

// These are the spellings that the "format" key takes in a tournament file, so a new format needs
// its name in both places.
const char* format_name(tournament_format f)
{
    return f == tournament_format::melee ? "melee" : f == tournament_format::gauntlet ? "gauntlet" : "round_robin";
}

std::string rating_text(const standings& s, const bot_standing& b)
{
    if (b.matches == 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, s.system == rating_system::elo ? "%.0f \u00b1 %.0f" : "%.1f \u00b1 %.1f",
                  b.rating, b.uncertainty);
    return text;
}

std::string standings_table(const tournament_plan& t, const standings& s)
{
    // The widths start at the lengths of the headings "bot" and "rating", so neither column gets
    // narrower than its title.
    size_t name_width = 3, rating_width = 6;
    for (const bot_standing& b : s.table) {
        name_width = std::max(name_width, t.bots[static_cast<size_t>(b.bot)].name.size());
        // The plus-minus sign is two bytes and one column.
        rating_width = std::max(rating_width, rating_text(s, b).size() - (b.matches ? 1 : 0));
    }
    char line[512];
    std::snprintf(line, sizeof line, "  %4s  %-*s  %-*s  %7s  %4s  %5s  %11s\n", "rank", static_cast<int>(name_width),
                  "bot", static_cast<int>(rating_width), "rating", "matches", "wins", "draws", "score/round");
    std::string out = line;
    for (size_t i = 0; i < s.table.size(); i++) {
        const bot_standing& b = s.table[i];
        const std::string rating = rating_text(s, b);
        // printf pads by bytes, not by columns, so a rating with the sign is given one byte more.
        // "1532 ± 45" is 10 bytes but 9 columns wide: in a column of 9 it needs a pad of 10. The
        // "-" of a bot without matches has no such sign and takes the plain width.
        const int pad = static_cast<int>(rating_width + (b.matches ? 1 : 0));
        std::snprintf(line, sizeof line, "  %4zu  %-*s  %-*s  %7d  %4d  %5d  %11.1f\n", i + 1,
                      static_cast<int>(name_width), t.bots[static_cast<size_t>(b.bot)].name.c_str(), pad,
                      rating.c_str(), b.matches, b.wins, b.draws, per_round(b));
        out += line;
    }
    return out;
}

std::string match_folder_name(const tournament_plan& t, const tournament_match& m)
{
    // The number is cut from the path that match_folder makes, so the two cannot disagree about
    // leading zeros.
    const std::string folder = match_folder(t, m);
    return folder.substr(folder.rfind('/') + 1);
}

std::vector<std::string> match_recordings(const tournament_plan& t, const tournament_match& m)
{
    const json_document* record = json_member(t.match_settings, "record");
    if (!record || !record->is_string())
        return {};
    // A plan made up for this call carries the relative path, so round_record_path answers with a
    // relative one. Round 1 is the only one, as tournament_match_file gives each match a single
    // round.
    match_plan one_round;
    one_round.record = match_folder_name(t, m) + "/" + record->get<std::string>();
    return {round_record_path(one_round, 1)};
}

std::vector<std::string> match_bot_logs(const tournament_plan& t, const tournament_match& m)
{
    const std::string logs = match_logs_folder(match_file_path(t, m));
    match_plan one_round;
    // The last part of the real logs folder, its slash included, is put behind the match's folder
    // name.
    one_round.logs = match_folder_name(t, m) + logs.substr(logs.rfind('/'));
    // The bots go in by seat, since bot_log_path is asked for them by seat below.
    for (const int b : m.bots)
        one_round.bots.push_back(t.bots[static_cast<size_t>(b)]);
    std::vector<std::string> out;
    for (size_t seat = 0; seat < m.bots.size(); seat++)
        out.push_back(bot_log_path(one_round, 1, seat));
    return out;
}

std::string standings_json(const tournament_plan& t, const standings& s, const std::vector<tournament_match>& matches)
{
    json_document doc = json_document::object();
    doc["format"] = format_name(t.format);
    doc["rating"] = s.system == rating_system::elo ? "elo" : "trueskill";
    int failed = 0;
    for (const tournament_match& m : matches)
        failed += m.state == match_state::failed ? 1 : 0;
    doc["matches"] = {{"total", matches.size()}, {"done", s.counted}, {"failed", failed}};
    json_document& table = doc["standings"] = json_document::array();
    for (size_t i = 0; i < s.table.size(); i++) {
        const bot_standing& b = s.table[i];
        table.push_back({{"rank", i + 1},
                         {"name", t.bots[static_cast<size_t>(b.bot)].name},
                         {"rating", b.rating},
                         {"uncertainty", number_or_null(b.uncertainty)},
                         {"matches", b.matches},
                         {"wins", b.wins},
                         {"draws", b.draws},
                         {"score", b.score},
                         {"rounds", b.rounds},
                         {"score_per_round", per_round(b)}});
    }
    json_document& history = doc["history"] = json_document::object();
    json_document& pairings = doc["pairings"] = json_document::array();
    for (size_t a = 0; a < t.bots.size(); a++) {
        // Histories and meetings are indexed by the bot's place in the plan, not by its rank. The
        // object is keyed by name, so two bots of one name would overwrite each other; the plan's
        // reader refuses such a file.
        history[t.bots[a].name] = s.history[a];
        // The loop takes both directions, so two bots who met can have two entries, each with the
        // points of the one named under "bot".
        for (size_t b = 0; b < t.bots.size(); b++)
            if (s.meetings[a][b] > 0)
                pairings.push_back({{"bot", t.bots[a].name},
                                    {"against", t.bots[b].name},
                                    {"meetings", s.meetings[a][b]},
                                    {"points", s.points[a][b]}});
    }
    json_document& list = doc["results"] = json_document::array();
    for (const tournament_match& m : matches) {
        json_document entry = {{"match", m.index + 1}, {"folder", match_folder_name(t, m)}, {"seed", m.seed}};
        json_document& bots = entry["bots"] = json_document::array();
        for (const int b : m.bots)
            bots.push_back(t.bots[static_cast<size_t>(b)].name);
        entry["state"] = state_name(m.state);
        // A waiting match gets no paths: its folder may be missing, or hold the results of another
        // match file.
        if (m.state != match_state::waiting) {
            const std::string results = match_results_path(match_file_path(t, m));
            entry["results"] = match_folder_name(t, m) + results.substr(results.rfind('/'));
            entry["logs"] = match_bot_logs(t, m);
        }
        // Places and scores go out for a done match only. A failed one can have them empty or half
        // filled, since results_fault stops at the first bot it does not find.
        if (m.state == match_state::done) {
            entry["places"] = m.places;
            entry["scores"] = m.scores;
            entry["recordings"] = match_recordings(t, m);
        }
        if (m.state == match_state::failed)
            entry["failure"] = m.failure;
        list.push_back(std::move(entry));
    }
    return doc.dump(1) + "\n";
}
