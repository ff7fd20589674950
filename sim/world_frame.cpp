// The field step of one frame (see world_frame.h). The order is the frame's
// drawing order: the floor marks go into the floor image before the scene is
// drawn over it, and the battle steps draw each turtle as they advance it.
#include "sim/world_frame.h"

#include "core/settings.h"
#include "core/world.h"
#include "sim/battle.h"
#include "sim/coins.h"
#include "sim/trail_queue.h"
#include "sim/trails.h"
#include "sim/zombies.h"

namespace {

// Filled by the decisions for one turtle at a time.
floor_marks marks;

// Each turtle's pieces kept from between the frames first, then its own.
void floor_marks_step(const draw_ops& ops)
{
    for (int t = 0; t < turtle_count; t++) {
        trail_queue_draw(t, marks, ops.marks);
        floor_marks_take(t, marks);
        if (marks.drew && ops.marks)
            ops.marks(t, marks);
    }
}

// The obstacles and drones first, then all other slots, each in tid order,
// re-reading turtle_count after every step. Slots that are not alive still
// get their step: a bullet of a dead turtle keeps flying.
void battle_sweeps(const draw_ops& ops)
{
    constexpr uint32_t fixed_kinds = flag::obstacle | flag::drone;
    for (int t = 0; t < turtle_count; t++)
        if (turtles[t].has(fixed_kinds))
            battle_step(t, ops);
    for (int t = 0; t < turtle_count; t++)
        if (!turtles[t].has(fixed_kinds))
            battle_step(t, ops);
}

} // namespace

void world_frame(const draw_ops& ops)
{
    if (settings.zombie_timeout != NEVER)
        erase_zombies_older_than(settings.zombie_timeout, zombie_clock());
    coin_watch(); // before the turtles are drawn
    floor_marks_step(ops);
    if (ops.scene)
        ops.scene();
    battle_sweeps(ops);
    if (ops.overlays)
        ops.overlays();
}
