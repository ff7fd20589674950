// Zombie ages (see zombies.h). Each turtle that becomes a zombie here gets
// its time; a slot is aged only while it is a zombie, so a reused slot never
// inherits an age.
#include "sim/zombies.h"

#include "core/fixed_table.h"
#include "core/settings.h"
#include "core/steady_seconds.h"
#include "core/world.h"
#include "sim/launches.h"

namespace {
fixed_table<double, MAX_TURTLE> zombie_since{};
} // namespace

double zombie_clock()
{
    // Counted in frames in lockstep, so a zombie goes in the same frame on any machine.
    if (settings.lockstep)
        return static_cast<double>(tick.load()) / LOCKSTEP_FRAMES_PER_SECOND;
    return steady_seconds();
}

void turtle_make_zombie(int tid, double now)
{
    turtles[tid].flags |= flag::zombie;
    zombie_since[tid] = now;
}

void erase_zombies_older_than(double timeout, double now)
{
    for (int t = 0; t < turtle_count; t++)
        if (turtles[t].has(flag::zombie) && now - zombie_since[t] >= timeout)
            erase_zombie(t);
}

int longest_zombie(bool (*where)(int tid))
{
    const size_t none = MAX_TURTLE;
    size_t oldest = none;
    for (size_t t = 0; t < static_cast<size_t>(turtle_count); t++)
        if (turtles[t].has(flag::zombie) && (!where || where(static_cast<int>(t))) &&
            (oldest == none || zombie_since[t] < zombie_since[oldest]))
            oldest = t;
    return oldest == none ? -1 : static_cast<int>(oldest);
}

void erase_zombie(int tid)
{
    turtles[static_cast<size_t>(tid)].flags = 0;
    if (settings.max_launches != NO_LIMIT)
        launches_remove(tid);
}
