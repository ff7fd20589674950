// The bots' own codes (see bot_codes.h).
#include "match/bot_codes.h"

#include "core/secrets.h"

bool bot_codes_make(match_plan& m)
{
    for (bot_plan& b : m.bots) {
        // An empty code means no random bytes came; bots earlier in the list then keep the codes
        // they already got, so a false result leaves the plan half filled.
        b.code = secret_make(BOT_CODE_GROUPS);
        if (b.code.empty())
            return false;
    }
    return true;
}

std::vector<std::string> bot_codes(const match_plan& m)
{
    std::vector<std::string> codes;
    for (const bot_plan& b : m.bots)
        codes.push_back(b.code);
    return codes;
}
