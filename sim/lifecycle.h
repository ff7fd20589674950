// How turtles enter and leave the turtle table: fresh-turtle initialisation,
// random and fixed placement, the client's reset and home commands, zombies,
// erasing zombies and kill-all. All of it runs with the world lock held.
#pragma once

#include <cstdint>

void turtle_init(double x, double y, double heading, int tid, int owner);
int lowest_free_slot();                                // the tid a spawn would take, or -1
int turtle_spawn(uint32_t extra, int owner);           // tid, or -1
// In maze mode new client turtles are born in the south-west cell: whether an
// alive turtle stands in it, or near enough to leave a birth there no room.
bool birth_cell_taken();
// Whether turtle tid stands in that cell, or near enough to leave a birth there no room.
bool in_birth_cell(int tid);
int turtle_spawn_fixed(double x, double y, uint32_t kind); // 0, or -1
void obstacle_place();
int turtle_clear(int client, int tid);                 // 0, or 1 when refused
int turtle_home(int tid);                              // 0, or 1 when refused
void erase_zombies();
void kill_all();

// Alive turtles that are neither zombie, obstacle nor drone (the timer's count).
int ordinary_turtle_count();
