// Opening a TCP listening socket on every local IPv4 address, with address
// reuse, for the turtle server and the web servers. Each caller words its own
// diagnostics, so the failed step is reported rather than logged here.
#pragma once

enum class listen_failure { none, socket, bind, listen };

// Connections the kernel keeps waiting for accept: room for a burst, so none
// of it is dropped and left to retry a second later.
constexpr int LISTEN_BACKLOG = 128;

// The listening socket, or -1 with `failed` naming the step that failed.
int tcp_listener_open(int port, int backlog, listen_failure& failed);
