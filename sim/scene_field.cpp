// The field into a scene (see scene_field.h).
#include "sim/scene_field.h"

#include <cstring>

namespace {

scene_turtle end_state(const turtle& t)
{
    scene_turtle s;
    // Only the characters of the name are copied below, so the bytes after them hold zeros from
    // here, not stack leftovers.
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
    s.blast_frames_left = t.blast_frames_left;
    s.score = t.score;
    s.team = t.team;
    s.ncoin = t.ncoin;
    std::memcpy(s.name, t.name, strnlen(t.name, NAME_SIZE));
    return s;
}

} // namespace

void scene_take_walls(frame_scene& scene)
{
    // Set on every call, so it speaks of this call alone; when it is false, the walls copied
    // earlier stay in the scene.
    scene.walls_changed = !scene_has_walls(scene, wall_count, walls.data());
    if (!scene.walls_changed)
        return;
    // Slots past the count are blanked, so a removed wall does not linger: with 3 walls, slots 3
    // and up are empty.
    for (int i = 0; i < MAX_WALL; i++)
        scene.walls[i] = i < wall_count ? walls[i] : wall{};
    scene.wall_count = wall_count;
}

void scene_take_turtles(frame_scene& scene)
{
    scene.tick = tick.load(std::memory_order_relaxed);
    scene.turtle_count = turtle_count;
    for (int i = 0; i < MAX_TURTLE; i++)
        scene.turtles[i] = i < turtle_count ? end_state(turtles[i]) : scene_turtle{};
}

void scene_take_coins(frame_scene& scene)
{
    scene.coin_count = coin_count;
    scene.coin_bank = coin_bank;
    for (int i = 0; i < MAX_COIN; i++) {
        const coin& c = coins[i];
        // An inactive coin leaves a blank with ord -1 in its slot; later coins do not move up, so
        // coin_count can exceed the coins on the field.
        const bool on_field = i < coin_count && (c.flags & coin_flag::active);
        scene.coins[i] = on_field ? scene_coin{c.flags, c.x, c.y, c.ord} : scene_coin{0, 0, 0, -1};
    }
}

void scene_take_cards(frame_scene& scene)
{
    for (int i = 0; i < MAX_CARD; i++) {
        scene.cards[i] = (cards[i].flags & card_flag::active) ? cards[i] : card{};
        scene.card_order[i] = card_order[i];
    }
}

void scene_take_field(frame_scene& scene)
{
    // Filled by position: the order here must match the members of modes.
    scene.modes = {battle_mode, walls_solid, maze_mode, show_scores, show_names, background};
    scene_take_turtles(scene);
    scene_take_walls(scene);
    scene_take_coins(scene);
    scene_take_cards(scene);
}
