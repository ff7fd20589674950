// A learner's rerun takes its own zombie back. On a field with unique names
// (--unique-names, --class) a program that names its turtle with the name of
// a zombie that was born for a client from the same address gets that zombie
// back instead of ERR: the new connection's fresh turtle goes, and the zombie
// is this client's turtle again, where it stood, with its drawings (which
// stay its own) and launches. So a program run a second time is not stopped
// by the turtle its first run left (zombies otherwise stay as the protocol
// has them). The address is the check: every student has the class code, but not
// the computer of another. Server thread, world lock held.
#pragma once

#include <netinet/in.h>

// Turtle tid was born for a client whose peer is `peer`.
void rejoin_note_birth(int tid, const sockaddr_in& peer);

// Client `c` asks for the name that turtle `named` has: true when `named`
// is a zombie born for the same address, which is then `c`'s turtle.
bool rejoin_zombie(int c, int named);
