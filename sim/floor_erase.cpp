/*
 * Holds requests to erase an owner's drawings, without duplicates, until the next frame's scene
 * takes them; a world clear drops those still waiting.
 */
#include "sim/floor_erase.h"

#include "sim/trail_queue.h"

namespace {
fixed_table<mark_owner, MAX_SCENE_ERASES> waiting{};
int waiting_count = 0;
uint32_t clears_seen = 0; // world_clears when the requests were last dropped

void forget_after_world_clear()
{
    if (clears_seen != world_clears) {
        clears_seen = world_clears;
        waiting_count = 0;
    }
}
} // namespace

bool turtle_erase_drawings(int tid)
{
    // Must precede the search: a stale match would be dropped later, losing this request.
    forget_after_world_clear();
    const mark_owner owner{tid, turtles[tid].generation};
    bool known = false;
    for (int i = 0; i < waiting_count; i++)
        known = known || waiting[i] == owner;
    // A repeated request succeeds even with the table full.
    if (!known && waiting_count == MAX_SCENE_ERASES)
        return false;
    if (!known)
        waiting[waiting_count++] = owner;
    // Reached only once the request is held, so a refusal leaves the queue untouched.
    trail_queue_forget(tid);
    return true;
}

void floor_erases_take(frame_scene& scene)
{
    forget_after_world_clear();
    scene.erased_count = 0;
    for (int i = 0; i < waiting_count; i++)
        scene_add_erase(scene, waiting[i]);
    waiting_count = 0;
}
