// The frame's scene (see frame_scene.h).
#include "sim/frame_scene.h"

#include <cstdio>
#include <cstring>

#include "core/steady_seconds.h"

// Resets, copies, compares and fills the plain-value scene of one frame. Blanking gives the tables
// known contents, and a copy then carries the state across, leaving marks and erases to be added
// through their own calls. Those two lists test their bound before they write, and refuse with
// false instead of dropping an older entry.
void scene_blank(frame_scene& s)
{
    s.tick = 0;
    s.floor = {};
    s.modes = {};
    s.view = {};
    s.turtle_count = 0;
    std::memset(&s.turtles, 0, sizeof s.turtles);
    s.walls_changed = true;
    s.wall_count = 0;
    std::memset(&s.walls, 0, sizeof s.walls);
    s.coin_count = 0;
    s.coin_bank = 0;
    // Coins are not zeroed in bulk like the tables around them, because an empty coin slot has ord
    // -1.
    for (scene_coin& c : s.coins)
        c = {0, 0, 0, -1};
    std::memset(&s.cards, 0, sizeof s.cards);
    for (int i = 0; i < MAX_CARD; i++)
        s.card_order[i] = i;
    s.step_count = 0;
    s.erased_count = 0;
    s.marks.clear();
}

bool scene_has_walls(const frame_scene& s, int32_t count, const wall* walls)
{
    // The test is on bytes, so 0.0 and -0.0 count as different walls; that costs one needless
    // copy, nothing more.
    return s.wall_count == count && std::memcmp(s.walls.data(), walls, sizeof(wall) * static_cast<size_t>(count)) == 0;
}

void scene_copy_state(const frame_scene& from, frame_scene& to)
{
    to.tick = from.tick;
    to.floor = from.floor;
    to.modes = from.modes;
    to.view = from.view;
    to.turtle_count = from.turtle_count;
    to.turtles = from.turtles;
    // Compare before the count and table below are overwritten, or the walls would look unchanged
    // in every copy.
    to.walls_changed = !scene_has_walls(to, from.wall_count, from.walls.data());
    if (to.walls_changed) {
        to.wall_count = from.wall_count;
        to.walls = from.walls;
    }
    to.coin_count = from.coin_count;
    to.coin_bank = from.coin_bank;
    to.coins = from.coins;
    to.cards = from.cards;
    to.card_order = from.card_order;
    to.step_count = from.step_count;
    // Entries from step_count on keep what an earlier frame left in `to`.
    std::memcpy(to.steps.data(), from.steps.data(), sizeof(scene_step) * static_cast<size_t>(from.step_count));
}

bool scene_add_mark(frame_scene& s, const owned_marks& marks)
{
    if (s.marks.size() >= MAX_SCENE_MARKS)
        return false;
    s.marks.push_back(marks);
    return true;
}

bool scene_add_erase(frame_scene& s, mark_owner owner)
{
    // Looking for a duplicate comes before the bound, so an owner already listed succeeds even
    // when the table is full.
    for (int i = 0; i < s.erased_count; i++)
        if (s.erased[i] == owner)
            return true;
    if (s.erased_count >= MAX_SCENE_ERASES)
        return false;
    s.erased[s.erased_count++] = owner;
    return true;
}

void scene_take_view(frame_scene& s)
{
    scene_view& v = s.view;
    v.birds_eye = birds_eye;
    v.fov = fov;
    v.view_angle = view_angle;
    v.help_shown = help_shown;
    v.comm_error = comm_error.load();
    std::snprintf(v.announcement, sizeof v.announcement, "%s", announcement_shown(steady_seconds()));
    v.replay_line[0] = '\0';
}
