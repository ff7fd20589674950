// The operator's actions on the field, shared by the keyboard and the menu.
#include "controls/operator_actions.h"

#include "core/world.h"
#include "core/world_lock.h"
#include "sim/lifecycle.h"
#include "sim/maze.h"
#include "sim/modes.h"

#include <cstdlib>

void clear_field()
{
    repaint_floor();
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

void maze_switch()
{
    world_guard guard(world_lock);
    maze_toggle();
}

void obstacle_add()
{
    world_guard guard(world_lock);
    obstacle_place();
}

void walls_solid_toggle()
{
    // Motion reads walls_solid under the lock in the server thread.
    world_guard guard(world_lock);
    walls_solid = walls_solid ? 0 : 1;
}

// The mode command "!" sets the labels from the server thread, under the lock.
void names_toggle()
{
    world_guard guard(world_lock);
    show_names = show_names ? 0 : 1;
}

void scores_toggle()
{
    world_guard guard(world_lock);
    show_scores = show_scores ? 0 : 1;
}

void battle_mode_switch()
{
    world_guard guard(world_lock);
    toggle_battle_mode();
}

void private_mode_switch()
{
    // Both accept steps read their flag without the lock.
    toggle_private_mode();
}

void exit_program()
{
    // Open connections and running threads are left to the operating system.
    // No static destructors either: the server threads run on while the
    // process ends and may still be reading what they would free.
    std::quick_exit(0);
}
