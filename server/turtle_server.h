// The turtle server: up to MAX_CLIENT clients on TCP port 2222 (or the port
// of the settings), each driving one turtle with line commands. This header is
// what the rest of the program needs of it; the connection manager itself is
// server/connections.h.
#pragma once

// Opens the turtle port and starts the server thread (in lockstep only the
// port); on failure sets comm_error (without a window: ends the program,
// core/tcp_listener.h).
void start_turtle_server();

// End of a frame, drawn or not (world lock held): clients that sent a paced
// command may be read again, and the server thread is woken to read them.
void release_paced_clients();
