// Ghosts (see ghosts.h).
#include "sim/ghosts.h"

#include "core/world.h"
#include "sim/floor_erase.h"
#include "sim/launches.h"

// Marks a turtle as a hidden ghost, and on its leaving removes drawings and launches, then frees
// the slot.
int turtle_make_ghost(int t)
{
    turtles[t].flags |= flag::ghost | flag::hidden;
    return 0;
}

void ghost_leave(int tid)
{
    turtle_erase_drawings(tid);
    launches_remove(tid);
    turtles[tid].flags = 0;
}
