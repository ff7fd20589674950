// Ghosts: turtles that only draw. A turtle-module program draws its turtles'
// shapes live through connections of its own whose turtles are ghosts (P G):
// a ghost is hidden, no turtle touches it nor it any (geometry's contacts,
// jumps, births), sensors, shots and coins pass it by, and when its client goes its
// drawings go with it and no zombie stays, so that shapes never outlive the
// program that showed them, even one that was killed. World lock held.
#pragma once

// Turtle t becomes a ghost, for good: always 0 (OK).
int turtle_make_ghost(int t);

// Ghost tid's client went away: its drawings are erased at the next frame
// and its slot is free.
void ghost_leave(int tid);
