// Launch records (see launches.h).
#include "sim/launches.h"

#include "core/world.h"

#include <cstddef>

namespace {
std::size_t slots_in_use()
{
    return static_cast<std::size_t>(turtle_count);
}
} // namespace

void launch_note(int launcher, int launched)
{
    launched_by[static_cast<std::size_t>(launched)] = launcher;
}

int launches_on_field(int launcher)
{
    int count = 0;
    for (std::size_t t = 0; t < slots_in_use(); t++)
        if (launched_by[t] == launcher && turtles[t].has(flag::alive))
            count++;
    return count;
}

void launches_remove(int launcher)
{
    for (std::size_t t = 0; t < slots_in_use(); t++) {
        if (launched_by[t] != launcher)
            continue;
        turtles[t].flags = 0;
        launched_by[t] = -1;
    }
}

void launch_slot_reborn(int tid)
{
    launched_by[static_cast<std::size_t>(tid)] = -1;
    for (int32_t& by : launched_by)
        if (by == tid)
            by = -1;
}
