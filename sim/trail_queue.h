// The pen pieces a client's turtle makes between two frames. A frame decides
// one trail piece per turtle, while commands that arrive together all run at
// once; so before each command that follows a paced one in the same stretch
// between two frames, the server lets the trail decide what a frame there
// would have drawn (trail_catch_up), with the world changes that decision
// brings, and the decision waits in the turtle's queue. The next frame takes
// the queue in order before its own piece (trail_queue_take): the pieces, in
// every style, and their order are those of commands that came one frame
// apart. What was queued before a repaint of the floor is dropped, as the
// repaint would have erased it. A queue keeps its TRAIL_QUEUE_SIZE oldest
// decisions; the ones that do not fit are dropped and counted. A world_clear
// empties every queue (the queue notices it by core's count world_clears).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/trails.h"

constexpr int TRAIL_QUEUE_SIZE = 512;

// A frame was owed to turtle tid's client here: the trail decides and keeps
// what that frame would have added to the floor.
void trail_catch_up(int tid);

// Appends turtle tid's queued marks, oldest first, to `out` while it holds
// fewer than `most` (none that the floor was repainted since), and empties
// the queue.
void trail_queue_take(int tid, std::vector<owned_marks>& out, size_t most);

// Turtle tid's drawings are erased: what it made since the last frame is
// never drawn, the piece it has not decided yet included.
void trail_queue_forget(int tid);

// The decisions dropped for a full queue since the program started.
uint64_t trail_pieces_dropped();
