// The turtle server: up to MAX_CLIENT clients on TCP port 2222, each driving
// one turtle with line commands. This header is what the rest of the program
// needs of it; the connection manager itself is server/connections.h.
#pragma once

constexpr int TURTLE_PORT = 2222;

// Opens port 2222 and starts the server thread; on failure sets comm_error.
void start_turtle_server();

// End of a displayed frame (world lock held): clients that sent a paced
// command may be read again, and the server thread is woken to read them.
void release_paced_clients();
