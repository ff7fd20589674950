// The lockstep turn (--lockstep, and matches that ask for it). No timer paces
// a lockstep field: the frame runs as soon as every client whose turtle lives
// has had its part of the turn. The parts come one after another in slot
// order: a client's commands run as they come and are answered at once (its
// queries see what the clients before it did in this turn), until one paced
// command has run; what it sent after that waits for its next part. So the
// world changes in the same order whatever the clients' timing, and a client
// whose commands depend only on its replies gets the same replies on any
// machine, at any load.
//
// A part lasts at most the turn timeout from its start: a client that has not
// sent its paced command by then is not moved in this frame, and its next
// bytes wait for its part of the next turn. New connections are taken at the
// start of a turn, in the order they came.
//
// Runs on the thread of the frames, which is the server's own in lockstep
// (no server thread runs); takes the world lock for each client's commands
// and makes its system calls without it.
#pragma once

#include <chrono>
#include <cstdint>

#include "server/connections.h"

struct turn_outcome {
    uint32_t cut = 0;        // bit i: client i's part ran out of time
    int parts = 0;           // clients that had a part
};

// One turn: the accept step for what waits, the clients of ended turtles
// closed, then every client's part. With no client on the field the turn
// waits `timeout` for one to connect (and gives it its part), so an empty
// lockstep field runs a frame per timeout rather than spinning.
turn_outcome lockstep_turn(std::chrono::milliseconds timeout);

// Between turns, while no frame runs: waits up to `within` for a connection
// and takes what came. True when one came (it got a turtle or was refused).
bool lockstep_wait_for_connection(std::chrono::milliseconds within);
