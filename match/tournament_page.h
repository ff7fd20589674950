// standings.html: one page that needs no server, for a browser or a
// projector: the standings, a plot of every bot's rating over the counted
// matches, the matrix of win rates of every pairing, and every match with
// links to its recordings in the static replay viewer (viewer/index.html in
// the results folder), to its log and to each bot's. While the tournament
// runs the page reloads itself. Plain text; the caller's thread.
#pragma once

#include <string>
#include <vector>

#include "match/tournament_standings.h"

std::string standings_page(const tournament_plan& t, const standings& s, const std::vector<tournament_match>& matches,
                           bool running);
