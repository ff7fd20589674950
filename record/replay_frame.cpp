// Replaying a recorded frame (see replay_frame.h).
#include "record/replay_frame.h"

#include <cstring>

namespace {

// Rebuilds a live turtle from its recorded one: zeroed first, so that nothing of the slot's
// earlier turtle remains, then -1 where 0 could pass for an index. The whole path is filled with
// the recorded position.
void put_turtle(int i, const scene_turtle& r)
{
    turtle& t = turtles[i];
    std::memset(&t, 0, sizeof t);
    t.owner = -1;
    t.head = r.head;
    t.path.fill({r.x, r.y});
    t.bx = r.bx;
    t.by = r.by;
    t.ttl = r.ttl;
    t.bttf = r.bttf;
    t.score = r.score;
    t.team = r.team;
    t.flags = r.flags;
    t.events = r.events;
    t.event_mask = event::all;
    t.radar_target = -1;
    t.eye_target = -1;
    t.ncoin = r.ncoin;
    std::memcpy(t.name, r.name, sizeof t.name);
}

} // namespace

void replay_world(const frame_scene& f)
{
    // Every slot is written, not just turtle_count of them, so none keeps values from the frame
    // shown before.
    for (int i = 0; i < MAX_TURTLE; i++)
        put_turtle(i, f.turtles[i]);
    turtle_count = f.turtle_count;
    wall_count = f.wall_count;
    for (int i = 0; i < MAX_WALL; i++)
        walls[i] = f.walls[i];
    coin_count = f.coin_count;
    coin_bank = f.coin_bank;
    coin_grid.fill(-1);
    for (int i = 0; i < MAX_COIN; i++)
        coins[i] = {i, f.coins[i].x, f.coins[i].y, f.coins[i].ord, -1, f.coins[i].flags};
    cards = f.cards;
    card_order = f.card_order;
    battle_mode = f.modes.battle_mode;
    walls_solid = f.modes.walls_solid;
    maze_mode = f.modes.maze_mode;
    show_scores = f.modes.show_scores;
    show_names = f.modes.show_names;
    background = f.modes.background;
    // Relaxed order: seeing the new tick does not promise another thread the writes above.
    tick.store(f.tick, std::memory_order_relaxed);
}
