// Zombie ages (see zombies.h). Each turtle that becomes a zombie here gets
// its time; a slot is aged only while it is a zombie, so a reused slot never
// inherits an age.
#include "sim/zombies.h"

#include "core/world.h"

#include <array>
#include <chrono>

namespace {
std::array<double, MAX_TURTLE> zombie_since{};
} // namespace

double zombie_clock()
{
    using seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
            turtles[t].flags = 0;
}
