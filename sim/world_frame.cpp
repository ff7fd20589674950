// The field step of one frame (see world_frame.h). The order is the frame's
// drawing order: the floor marks go into the floor image before the scene is
// drawn over it, and the battle steps note each turtle's drawing as they
// advance it.
#include "sim/world_frame.h"

#include "core/settings.h"
#include "core/world.h"
#include "sim/battle.h"
#include "sim/scene_field.h"
#include "sim/coins.h"
#include "sim/floor_erase.h"
#include "sim/trail_queue.h"
#include "sim/trails.h"
#include "sim/zombies.h"

namespace {

void floor_take(scene_floor& floor)
{
    // Marking the floor valid in the same stretch as reading the colour: a
    // command that changes both afterwards gets the next frame's repaint.
    floor.repaint = floor_valid.exchange(1) == 0;
    floor.color = background;
    floor.battle = battle_mode;
}

// Filled by the decisions for one turtle at a time.
owned_marks own;

// Each turtle's pieces kept from between the frames first, then its own.
// The scene has room for all: a queue holds at most TRAIL_QUEUE_SIZE.
void floor_marks_step(frame_scene& scene)
{
    for (int t = 0; t < turtle_count; t++) {
        trail_queue_take(t, scene.marks, MAX_SCENE_MARKS);
        if (floor_marks_take(t, own.marks)) {
            own.owner = {t, turtles[t].generation};
            scene_add_mark(scene, own);
        }
    }
}

void sweep_step(int t, frame_scene& scene)
{
    scene_step& step = scene.steps[scene.step_count];
    battle_step(t, step);
    if (step.parts != 0)
        scene.step_count++;
}

// The obstacles and drones first, then all other slots, each in tid order,
// re-reading turtle_count after every step. Slots that are not alive still
// get their step: a bullet of a dead turtle keeps flying.
void battle_sweeps(frame_scene& scene)
{
    constexpr uint32_t fixed_kinds = flag::obstacle | flag::drone;
    for (int t = 0; t < turtle_count; t++)
        if (turtles[t].has(fixed_kinds))
            sweep_step(t, scene);
    for (int t = 0; t < turtle_count; t++)
        if (!turtles[t].has(fixed_kinds))
            sweep_step(t, scene);
}

} // namespace

void world_frame(frame_scene& scene)
{
    scene.marks.clear();
    scene.step_count = 0;
    floor_take(scene.floor);
    floor_erases_take(scene);
    if (settings.zombie_timeout != NEVER)
        erase_zombies_older_than(settings.zombie_timeout, zombie_clock());
    coin_watch(); // before the turtles are drawn
    floor_marks_step(scene);
    battle_sweeps(scene);
    scene_take_field(scene);
}
