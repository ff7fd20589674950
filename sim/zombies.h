// Zombies and their age: a client's turtle stays on the field as a zombie
// when its client goes away; with --zombie-timeout, a zombie that has been
// one for that long is erased, as the operator's z erases it, so that a
// classroom field does not fill up with finished runs. When a client arrives
// and every slot is taken, the zombie that has been one longest gives its
// slot (server/admission.h). World lock held.
#pragma once

// The time base of zombie ages: seconds on the steady clock (in lockstep,
// frames counted at the default rate).
double zombie_clock();

// Turtle tid's client went away at `now`: the turtle becomes a zombie.
void turtle_make_zombie(int tid, double now);

// Frees every zombie slot that has been a zombie for `timeout` seconds or
// more at `now`; nothing else of the slot changes.
void erase_zombies_older_than(double timeout, double now);

// The zombie that has been one longest (of equals the lowest slot), or -1;
// with `where`, of the zombies it accepts.
int longest_zombie(bool (*where)(int tid) = nullptr);

// Frees zombie slot tid as the operator's erase does; with a launch limit
// (--max-launches) the robots and drones it launched go with it.
void erase_zombie(int tid);
