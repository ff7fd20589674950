// One round of a match (see match_round.h).
#include "match/match_round.h"

#include <cstdio>
#include <string>

#include "core/random.h"
#include "core/world_lock.h"
#include "match/bot_codes.h"
#include "server/class_code.h"
#include "sim/battle.h"
#include "sim/boards.h"
#include "sim/cards.h"
#include "sim/lifecycle.h"
#include "sim/maze.h"
#include "sim/modes.h"
#include "sim/walls.h"

namespace {
// The round under way, whose hits and admissions are counted (one at a
// time); set and cleared under the world lock, since the server thread
// admits turtles.
match_round* counting = nullptr;
} // namespace

match_round::match_round(const match_plan& m, int r)
    : plan(m), round(r), connected(m.bots.size()), admissions(m.bots.size(), 0)
{
    for (const bot_plan& b : m.bots) {
        bot_result result;
        result.name = b.name;
        result.team = b.team;
        bots.push_back(result);
    }
}

match_round::~match_round()
{
    world_guard guard(world_lock);
    hit_watch = nullptr;
    counting = nullptr;
}

void match_round::count_hit(int shooter, int)
{
    const int b = counting->bot_of_turtle(shooter);
    if (b >= 0)
        counting->bots[static_cast<size_t>(b)].hits++;
}

void match_round::admit(int bot, int tid)
{
    if (counting)
        counting->admitted(bot, tid);
}

void match_round::admitted(int bot, int tid)
{
    const size_t b = static_cast<size_t>(bot);
    turtle& t = turtles[static_cast<size_t>(tid)];
    credits[static_cast<size_t>(tid)] = {bot, t.generation};
    connected[b].store(true);
    const int n = ++admissions[b];
    const std::string name = n == 1 ? plan.bots[b].name : plan.bots[b].name + "-" + std::to_string(n);
    std::snprintf(t.name, sizeof t.name, "%s", name.c_str());
    t.team = plan.bots[b].team;
}

void match_round::count_cut_turn(int tid)
{
    const int b = bot_of_turtle(tid);
    if (b >= 0)
        bots[static_cast<size_t>(b)].turns_cut++;
}

int match_round::bot_of_turtle(int tid) const
{
    const credit& c = credits[static_cast<size_t>(tid)];
    const turtle& t = turtles[static_cast<size_t>(tid)];
    return c.bot >= 0 && tid < turtle_count && t.has(flag::alive) && t.generation == c.generation ? c.bot : -1;
}

void match_round::set_up_field()
{
    counting = this;
    hit_watch = count_hit;
    class_codes_for_bots(bot_codes(plan), admit);
    // Every round's ticks count from its start, in the replies, the
    // recording, the viewer and the results alike.
    tick.store(0);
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

void match_round::watch()
{
    std::array<bool, 5> team_in_game{};
    for (int i = 0; i < MAX_TURTLE; i++) {
        const turtle& t = turtles[i];
        const bool alive = i < turtle_count && t.has(flag::alive);
        const int b = bot_of_turtle(i);
        if (b >= 0) {
            const size_t k = static_cast<size_t>(b);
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
        const int b = bot_of_turtle(i);
        if (b < 0)
            continue;
        out[static_cast<size_t>(b)].score += t.score;
        out[static_cast<size_t>(b)].coins += t.ncoin;
    }
    return out;
}
