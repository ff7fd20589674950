// Replaying a recorded frame (see replay_frame.h).
#include "record/replay_frame.h"

#include <cstring>
#include <memory>

namespace {

// Clears the slot first, so members that are not recorded end up zero and nothing of the previous
// frame survives; -1 stands for no owner and no target.
void put_turtle(int i, const recorded_turtle& r)
{
    turtle& t = turtles[i];
    std::memset(&t, 0, sizeof t);
    t.owner = -1;
    t.head = r.head;
    // Only one position is recorded, so the whole path collapses onto it.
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

// For its drawing a turtle shows what it showed then, and its sight-line
// targets stand where they stood.
void show_drawn(int tid, const drawn_turtle& d)
{
    // Only the head of the path moves. A turtle that ended at (10, 5) but was drawn at (8, 5) has
    // path[0] at (8, 5) and the rest still at (10, 5), until replay_scene puts the slot back.
    turtle& t = turtles[tid];
    t.path[0] = {d.x, d.y};
    t.head = d.head;
    t.ttl = d.ttl;
    t.score = d.score;
    t.ncoin = d.ncoin;
    t.team = d.team;
    t.flags = d.flags;
    // The range test skips -1, no target, and keeps a bad index out of the table.
    if (d.eye >= 0 && d.eye < MAX_TURTLE)
        turtles[d.eye].path[0] = d.eye_at;
    if (d.radar >= 0 && d.radar < MAX_TURTLE)
        turtles[d.radar].path[0] = d.radar_at;
}

} // namespace

void replay_world(const recorded_frame& f)
{
    // Goes through every slot, not just turtle_count, so turtles of a longer earlier frame are
    // blanked.
    for (int i = 0; i < MAX_TURTLE; i++)
        put_turtle(i, f.turtles[i]);
    turtle_count = f.turtle_count;
    wall_count = f.wall_count;
    for (int i = 0; i < MAX_WALL; i++)
        walls[i] = f.walls[i];
    coin_count = f.coin_count;
    coin_bank = f.coin_bank;
    // The grid is not recorded and is not rebuilt from the coins placed below.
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
    tick.store(f.tick, std::memory_order_relaxed);
}

void replay_marks(const recorded_frame& f, const draw_ops& ops)
{
    if (!ops.marks)
        return;
    // One buffer serves all marks and all calls; each restore overwrites it, so two threads must
    // not replay marks at once.
    static const std::unique_ptr<floor_marks> marks = std::make_unique<floor_marks>();
    for (int k = 0; k < f.mark_count; k++) {
        marks_restore(f.marks[k], *marks);
        ops.marks(f.marks[k].tid, *marks);
    }
}

// Expects replay_world to have loaded the same frame, since a drawing call overrides only some
// members of a turtle.
void replay_scene(const recorded_frame& f, const draw_ops& ops)
{
    if (ops.scene)
        ops.scene();
    for (int k = 0; k < f.draw_count; k++) {
        const recorded_draw& d = f.draws[k];
        switch (d.op) {
        case draw_op::bullet:
            if (ops.bullet)
                ops.bullet(d.x, d.y);
            break;
        case draw_op::bullet_stop:
            if (ops.bullet_stop)
                ops.bullet_stop(d.x, d.y);
            break;
        case draw_op::turtle:
            // Done even without a turtle hook, so later hooks find the turtles in the same state
            // either way.
            show_drawn(d.tid, d.drawn);
            if (ops.turtle)
                ops.turtle(d.tid, {d.drawn.eye, d.drawn.radar});
            break;
        case draw_op::explosion:
            if (ops.explosion)
                ops.explosion(d.tid);
            break;
        case draw_op::turtle_end:
            if (ops.turtle_end)
                ops.turtle_end(d.tid);
            break;
        case draw_op::blast:
            if (ops.blast)
                ops.blast(d.x, d.y, d.alpha);
            break;
        }
    }
    // Runs before the slots are put back, so overlays see the turtles as last drawn.
    if (ops.overlays)
        ops.overlays();
    // Back to the end of the frame for the documents.
    for (int i = 0; i < MAX_TURTLE; i++)
        put_turtle(i, f.turtles[i]);
}
