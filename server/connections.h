// The connection manager: the listening socket on port 2222, the accept step
// that fills the client table (server/clients.h), the receive pass and the
// closing of connections.
//
// The server thread waits on the listening socket and on every client that is
// not waiting for a frame, all at once, so a command is read as soon as it
// arrives; clients that wait for a frame are left out of the wait until the
// end of a frame (windowed or headless) wakes the thread. It waits for room
// on the sockets whose replies wait too (server/output.h): no socket call
// ever waits. In a receive pass each client's turn holds the world lock on
// its own and runs at most COMMANDS_PER_PASS of its commands, so a frame that
// waits for the lock gets it between two turns (core/world_lock.h).
#pragma once

#include <chrono>
#include <cstdint>

#include "server/clients.h"

constexpr int WAIT_MS = 5;            // bound of each wait for sockets
// Commands of one client run in one pass at most; the rest of what it sent
// waits for the next pass, so a pass, and its hold of the world lock, is short.
constexpr int COMMANDS_PER_PASS = 64;

extern int listen_sock;

int init_socket(int port);
// The accept step, once the listening socket is readable: takes one
// connection off the queue and serves or refuses it. False when none waited
// or the accept failed.
bool accept_connection();
// Every connection that waits on the listening socket, through the accept
// step; nothing while accepts are paused after a failure. How many it took
// (each one served or refused).
int accept_waiting_connections();
// The receive pass over the clients reported readable (indexed by client).
void receive_pass(const bool readable[MAX_CLIENT]);
void close_connection(int index);

// Closes every client whose turtle the simulation ended (it finished dying,
// or kill-all): its slot is free or someone else's now. Takes the world lock.
void close_clients_of_ended_turtles();
// Before each round of the server: the clients of turtles that ended since
// it last looked, and with a class code those that took too long to send it.
void close_clients_that_must_go();

// Received bytes that have not run yet: the line's backlog, or bytes of the
// last receive that did not fit the line.
bool input_waiting(const client& c);
// Whether client `index` still drives the turtle it was given (world lock held).
bool drives_its_turtle(int index);
// Whether client `index` may stay: it drives its turtle, or it has none yet
// and may still send the class code (world lock held).
bool may_stay(int index);
// One client's turn in a pass (world lock held): what it sent before runs
// first (at most COMMANDS_PER_PASS commands); only then is its socket read,
// if `readable` and it may be. False when it was dropped.
bool serve_client(int i, bool readable);

// Closes the clients that have waited too long for their class code
// (server/class_code.h). World lock held.
void close_clients_without_code(double now);

// Frees every record (as init_socket does); for tests that drive clients
// over socket pairs without a listening socket.
void reset_clients();

// Closes (their turtles made zombies) the clients that have sent nothing for
// --idle-timeout; a client that waits for a frame, or has sent commands that
// wait their turn, is not idle. Takes the world lock when one is closed.
void close_idle_clients(std::chrono::steady_clock::time_point now);

// Wakes the server thread from its wait, so that it reads again the clients
// that a frame released (server/turtle_server.h).
void wake_server_thread();

// One round of the server thread: close the clients whose turtles ended, and
// those idle past --idle-timeout, wait for
// the listening socket and the reading clients, then the accept step and the
// receive pass for whatever became readable.
void server_round();
