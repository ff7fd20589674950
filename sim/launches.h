// The robots and drones each client's turtle has launched (core/world.h's
// `launched_by`): counted against --max-launches and removed with the turtle
// that launched them, so that one student's launches cannot fill the turtle
// table or outlive the student's turtle. World lock held.
#pragma once

// Turtle `launched` was just launched by turtle `launcher`.
void launch_note(int launcher, int launched);
// The alive turtles that turtle `launcher` launched.
int launches_on_field(int launcher);
// Frees the slots of every alive turtle that turtle `launcher` launched.
void launches_remove(int launcher);
// A new turtle was born in slot `tid`: it is nobody's launch (yet), and what
// the slot's earlier turtle launched is nobody's now.
void launch_slot_reborn(int tid);
