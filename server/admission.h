// Who may connect to the turtle port, and the turtle a newcomer is given.
// Zombies never close the field: when a client arrives and every turtle slot
// is taken, the zombie that has been one longest gives its slot; a field whose
// slots all hold live turtles refuses the newcomer as before. Server thread;
// client_turtle runs with the world lock held.
#pragma once

// A turtle for the client in record `index`, whose peer is `address` and
// `port` (for the log): the tid, or -1 when none can be born.
int client_turtle(int index, const char* address, int port);
