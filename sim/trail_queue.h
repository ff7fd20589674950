// The pen pieces a client's turtle makes between two frames. A frame decides
// one trail piece per turtle, while commands that arrive together all run at
// once; so before each command that follows a paced one in the same stretch
// between two frames, the server lets the trail decide what a frame there
// would have drawn (trail_catch_up), with the world changes that decision
// brings, and the decision waits in the turtle's queue. The next frame draws
// the queue in order before its own piece (trail_queue_draw): the pieces, in
// every style, and their order are those of commands that came one frame
// apart. What was queued before a repaint of the floor is dropped, as the
// repaint would have erased it. A queue keeps its TRAIL_QUEUE_SIZE oldest
// decisions; the ones that do not fit are dropped and counted. A world_clear
// empties every queue (the queue notices it by core's count world_clears).
#pragma once

#include <cstdint>

#include "sim/trails.h"

constexpr int TRAIL_QUEUE_SIZE = 512;

// A frame was owed to turtle tid's client here: the trail decides and keeps
// what that frame would have added to the floor.
void trail_catch_up(int tid);

// Hands turtle tid's queued marks to `marks` in order (none when it is null
// or the floor was repainted since they were queued), through `scratch`, and
// empties the queue.
void trail_queue_draw(int tid, floor_marks& scratch, void (*marks)(int tid, const floor_marks& added));

// The decisions dropped for a full queue since the program started.
uint64_t trail_pieces_dropped();
