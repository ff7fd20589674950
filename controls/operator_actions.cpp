// The operator's actions on the field, shared by the keyboard and the menu.
#include "controls/operator_actions.h"

#include "core/world.h"
#include "core/world_lock.h"
#include "sim/lifecycle.h"

#include <cstdlib>

void clear_field()
{
    floor_valid = 0;
}

void erase_zombie_turtles()
{
    world_guard guard(world_lock);
    erase_zombies();
}

void kill_all_turtles()
{
    world_guard guard(world_lock);
    kill_all();
}

void exit_program()
{
    // Open connections and running threads are left to the operating system.
    std::exit(0);
}
