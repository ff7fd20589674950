// Each bot's own code: made from the kernel's random bytes when the match
// starts, given to the bot as QUORVANE_CLASS_CODE (the client libraries send
// it before anything else, as a class's code), and the field admits a turtle
// only for a code it knows: the turtle is then that bot's, whatever the bot
// calls it, and no bot can pass for another. Match thread, before the field
// opens.
#pragma once

#include <string>
#include <vector>

#include "match/match_plan.h"

constexpr int BOT_CODE_GROUPS = 4; // 80 bits: no bot guesses another's

// Gives every bot of the match its code; false when the kernel gives no
// random bytes.
bool bot_codes_make(match_plan& m);

// The codes, bot by bot.
std::vector<std::string> bot_codes(const match_plan& m);
