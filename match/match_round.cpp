// One round of a match (see match_round.h).
#include "match/match_round.h"

#include <cstring>

#include "core/random.h"
#include "sim/battle.h"
#include "sim/boards.h"
#include "sim/cards.h"
#include "sim/lifecycle.h"
#include "sim/maze.h"
#include "sim/modes.h"
#include "sim/walls.h"

namespace {
// The round whose hits are being counted (one at a time).
match_round* counting = nullptr;
} // namespace

match_round::match_round(const match_plan& m, int r) : plan(m), round(r), connected(m.bots.size(), false)
{
    for (const bot_plan& b : m.bots) {
        bot_result result;
        result.name = b.name;
        result.team = b.team;
        bots.push_back(result);
    }
    counting = this;
    hit_watch = count_hit;
}

match_round::~match_round()
{
    hit_watch = nullptr;
    counting = nullptr;
}

void match_round::count_hit(int shooter, int)
{
    const int b = counting->bot_of(turtles[shooter].name);
    if (b >= 0)
        counting->bots[static_cast<size_t>(b)].hits++;
}

void match_round::set_up_field()
{
    // Each round its own seed, and the same one in every run of the match.
    random_seed(plan.seed + static_cast<unsigned>(round) - 1);
    kill_all();
    wall_count = 0;
    add_boundary_walls();
    boards_reset();
    cards_reset();
    background = {0, 0, 0};
    maze_mode = 0;
    if (plan.maze) {
        maze_generate();
        maze_mode = 1;
    }
    if (plan.battle)
        enter_battle_mode();
    else
        enter_graphics_mode();
    ttl_before.fill(0);
}

int match_round::bot_of(const char* name) const
{
    for (size_t b = 0; b < plan.bots.size(); b++) {
        const std::string& n = plan.bots[b].name;
        if (std::strncmp(name, n.c_str(), n.size()) != 0)
            continue;
        const char* rest = name + n.size();
        if (*rest == '\0')
            return static_cast<int>(b);
        if (*rest != '-' || rest[1] == '\0')
            continue;
        bool digits = true;
        for (const char* c = rest + 1; *c; c++)
            digits = digits && *c >= '0' && *c <= '9';
        if (digits)
            return static_cast<int>(b);
    }
    return -1;
}

void match_round::watch()
{
    std::array<bool, 5> team_in_game{};
    for (int i = 0; i < MAX_TURTLE; i++) {
        const turtle& t = turtles[i];
        const bool alive = i < turtle_count && t.has(flag::alive);
        const int b = alive ? bot_of(t.name) : -1;
        if (b >= 0) {
            const size_t k = static_cast<size_t>(b);
            connected[k] = true;
            const int team = plan.bots[k].team;
            // The bot's turtles play on its team of the match (as its own `I`
            // would put them): team-mates see each other and share a board.
            if (!t.has(flag::zombie))
                turtles[i].team = team;
            team_seen[static_cast<size_t>(team)] = true;
            // A zombie's bot has gone; a dying turtle is out of the game.
            if (!t.has(flag::zombie) && t.ttl == 0)
                team_in_game[static_cast<size_t>(team)] = true;
            if (t.ttl > 0 && ttl_before[static_cast<size_t>(i)] == 0)
                bots[k].deaths++;
        }
        ttl_before[static_cast<size_t>(i)] = alive ? t.ttl : 0;
    }
    teams_seen = teams_in_game = 0;
    for (size_t team = 0; team < team_seen.size(); team++) {
        teams_seen += team_seen[team] ? 1 : 0;
        teams_in_game += team_in_game[team] ? 1 : 0;
    }
}

bool match_round::one_team_left() const
{
    return teams_seen >= 2 && teams_in_game <= 1;
}

std::vector<bot_result> match_round::tallies() const
{
    std::vector<bot_result> out = bots;
    for (int i = 0; i < turtle_count; i++) {
        const turtle& t = turtles[i];
        const int b = t.has(flag::alive) ? bot_of(t.name) : -1;
        if (b < 0)
            continue;
        out[static_cast<size_t>(b)].score += t.score;
        out[static_cast<size_t>(b)].coins += t.ncoin;
    }
    return out;
}
