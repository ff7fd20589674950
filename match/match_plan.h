// What a match file asks for: the mode, the maze, the rounds and their
// length, when a round ends early, lockstep or the tick rate, the seed, where the rounds
// are recorded, and the bots with their teams and command lines. Every fault
// is refused with a message that names the key (and the bot) at fault.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/settings.h"

#include <string>
#include <vector>

struct bot_plan {
    std::string name;
    int team = 0;                  // 1..4
    std::vector<std::string> run;  // program and arguments
    std::string dir;               // working folder, absolute
    std::string code;              // its own code, given when the match starts (match/bot_codes.h)
};

struct match_plan {
    bool battle = true;            // "mode": "battle" or "graphics"
    bool maze = false;
    int rounds = 1;
    long ticks = 6000;             // per round
    bool until_one_team = true;    // defaults to true in battle, false in graphics
    int tick_rate = 100;
    // Frames as soon as every bot has answered, each given turn_timeout_ms of
    // every turn: the same seed and bots give the same match on any machine.
    // The default unless the file names a tick rate, which asks for the clock.
    bool lockstep = true;
    int turn_timeout_ms = DEFAULT_TURN_TIMEOUT_MS;
    unsigned seed = 1;
    std::string record;            // pattern with {round}, absolute; empty: no recording
    std::string logs;              // the bots' logs: NAME.logs beside the match file NAME.json
    std::vector<bot_plan> bots;
    std::string folder;            // the match file's folder, absolute
};

// Reads and checks a match file; false with the message in `error`.
bool match_plan_read(const std::string& path, match_plan& out, std::string& error);

// Checks parsed text, relative paths taken from `folder`.
bool match_plan_parse(const std::string& text, const std::string& folder, match_plan& out, std::string& error);

// Checks the k-th entry (from 1) of a file's "bots": its name, command line,
// working folder (relative to `folder`) and, when `with_team`, its team;
// false with a message naming the bot and the key.
bool bot_plan_check(const nlohmann::ordered_json& v, int k, const std::string& folder, bool with_team, bot_plan& out,
                    std::string& error);

// The text of a plan file and its folder (absolute), against which its
// relative paths are taken; false with the reason.
bool plan_file_text(const std::string& path, std::string& text, std::string& folder, std::string& error);

// Where the match of `match_file` writes its results: NAME.results.json
// beside NAME.json (any other name gets .results.json added), so the match
// files of one folder keep their results apart.
std::string match_results_path(const std::string& match_file);

// The folder of the bots' logs of the match of `match_file`: NAME.logs
// beside NAME.json.
std::string match_logs_folder(const std::string& match_file);

// The log of bot `bot` (counted from 0) in a round (counted from 1):
// ROUND-NAME.log in the match's logs folder.
std::string bot_log_path(const match_plan& m, int round, size_t bot);

// The recording file of a round (counted from 1).
std::string round_record_path(const match_plan& m, int round);
