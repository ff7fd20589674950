// Who may connect to the turtle port, and the turtle a newcomer is given.
// One address holds at most --max-clients-per-address of the client records,
// so that a machine that keeps reconnecting cannot keep the others out.
// Zombies never close the field: when a client arrives and every turtle slot
// is taken, the zombie that has been one longest gives its slot, and in maze
// mode, where every client turtle is born in one cell, the zombie that has
// been one longest of those standing there gives way; a field whose slots
// all hold live turtles, or whose birth cell a live turtle holds, refuses the
// newcomer as before. Server thread;
// client_turtle runs with the world lock held.
#pragma once

#include <atomic>
#include <cstdint>
#include <netinet/in.h>

// Connections closed at once since the start for want of a turtle (the client
// table full, its address's share of it taken, or no room to be born): a
// match tells its bots' refusals by it.
extern std::atomic<uint32_t> connections_refused;

// Whether a client from `peer` may have a record beside those its address
// already holds; when not, says so in the log (at most a few lines a second).
bool address_has_room(const sockaddr_in& peer, const char* address);

// A turtle for the client in record `index`, whose peer is `peer`: the tid,
// or -1 when none can be born.
int client_turtle(int index, const sockaddr_in& peer);

// A connection from `peer` is closed for want of a turtle: counted and logged.
void note_no_turtle(const sockaddr_in& peer);
