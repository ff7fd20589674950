// The field step of one frame (see world_frame.h). The order is the frame's
// drawing order: the floor marks go into the floor image before the scene is
// drawn over it, and the battle steps note each turtle's drawing as they
// advance it.
#include "sim/world_frame.h"

#include <cstring>

#include "core/settings.h"
#include "core/world.h"
#include "sim/battle.h"
#include "sim/coins.h"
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

scene_turtle end_state(const turtle& t)
{
    scene_turtle s;
    std::memset(&s, 0, sizeof s);
    s.flags = t.flags;
    s.events = t.events;
    s.generation = t.generation;
    s.x = t.x();
    s.y = t.y();
    s.head = t.head;
    s.bx = t.bx;
    s.by = t.by;
    s.ttl = t.ttl;
    s.bttf = t.bttf;
    s.score = t.score;
    s.team = t.team;
    s.ncoin = t.ncoin;
    std::memcpy(s.name, t.name, strnlen(t.name, sizeof s.name - 1));
    return s;
}

bool walls_as_in_scene(const frame_scene& scene)
{
    return scene.wall_count == wall_count &&
           std::memcmp(scene.walls.data(), walls.data(), sizeof(wall) * static_cast<size_t>(wall_count)) == 0;
}

void walls_take(frame_scene& scene)
{
    scene.walls_changed = !walls_as_in_scene(scene);
    if (!scene.walls_changed)
        return;
    for (int i = 0; i < MAX_WALL; i++)
        scene.walls[i] = i < wall_count ? walls[i] : wall{};
    scene.wall_count = wall_count;
}

// The field as the frame leaves it: what the documents show.
void field_take(frame_scene& scene)
{
    scene.tick = tick.load(std::memory_order_relaxed);
    scene.modes = {battle_mode, walls_solid, maze_mode, show_scores, show_names, background};
    scene.turtle_count = turtle_count;
    for (int i = 0; i < MAX_TURTLE; i++)
        scene.turtles[i] = i < turtle_count ? end_state(turtles[i]) : scene_turtle{};
    walls_take(scene);
    scene.coin_count = coin_count;
    scene.coin_bank = coin_bank;
    for (int i = 0; i < MAX_COIN; i++) {
        const coin& c = coins[i];
        const bool on_field = i < coin_count && (c.flags & coin_flag::active);
        scene.coins[i] = on_field ? scene_coin{c.flags, c.x, c.y, c.ord} : scene_coin{0, 0, 0, -1};
    }
    for (int i = 0; i < MAX_CARD; i++) {
        scene.cards[i] = (cards[i].flags & card_flag::active) ? cards[i] : card{};
        scene.card_order[i] = card_order[i];
    }
}

} // namespace

void world_frame(frame_scene& scene)
{
    scene.marks.clear();
    scene.step_count = 0;
    floor_take(scene.floor);
    if (settings.zombie_timeout != NEVER)
        erase_zombies_older_than(settings.zombie_timeout, zombie_clock());
    coin_watch(); // before the turtles are drawn
    floor_marks_step(scene);
    battle_sweeps(scene);
    field_take(scene);
}
