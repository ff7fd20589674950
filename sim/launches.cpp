// Launch records (see launches.h).
#include "sim/launches.h"

#include "core/world.h"

// Keeps each slot's launcher in launched_by, with -1 for none, and counts or removes launches by
// scanning it up to turtle_count. A birth clears the slot's entry through launch_slot_reborn, so a
// launch must be noted after its spawn or it is lost.
void launch_note(int launcher, int launched)
{
    launched_by[launched] = launcher;
}

int launches_on_field(int launcher)
{
    int count = 0;
    for (int t = 0; t < turtle_count; t++)
        if (launched_by[t] == launcher && turtles[t].has(flag::alive))
            count++;
    return count;
}

void launches_remove(int launcher)
{
    for (int t = 0; t < turtle_count; t++) {
        if (launched_by[t] != launcher)
            continue;
        turtles[t].flags = 0;
        launched_by[t] = -1;
    }
}

void launch_slot_reborn(int tid)
{
    launched_by[tid] = -1;
    // Slot numbers are reused; without this the newcomer would be charged with the earlier
    // turtle's launches.
    for (int32_t& by : launched_by)
        if (by == tid)
            by = -1;
}
