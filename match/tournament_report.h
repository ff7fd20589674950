// The standings as people and programs read them: a table for the terminal
// and standings.json (the table, each bot's rating after every counted
// match, the meetings of every two bots, and every match with its state,
// its places and scores, and its results file, bot logs and recordings
// relative to the results folder).
// Plain text; the caller's thread.
#pragma once

#include <string>
#include <vector>

#include "match/tournament_standings.h"

// "rank  bot  rating ± uncertainty  matches  wins  draws  score/round" rows, best first.
std::string standings_table(const tournament_plan& t, const standings& s);

std::string standings_json(const tournament_plan& t, const standings& s, const std::vector<tournament_match>& matches);

// A rating and its uncertainty as the table shows them ("1532 ± 45",
// "27.3 ± 4.1"; "-" for a bot without matches).
std::string rating_text(const standings& s, const bot_standing& b);

// The files of a match that a person opens: its recordings, relative to the
// results folder.
std::vector<std::string> match_recordings(const tournament_plan& t, const tournament_match& m);

// Each seat's bot log of a match, relative to the results folder.
std::vector<std::string> match_bot_logs(const tournament_plan& t, const tournament_match& m);

// A match's folder relative to the results folder.
std::string match_folder_name(const tournament_plan& t, const tournament_match& m);

const char* format_name(tournament_format f);
