// Opening a TCP listening socket on every local IPv4 address (or one), with
// address reuse, for the turtle server and the web servers. Each caller words its own
// diagnostics, so the failed step is reported rather than logged here.
#pragma once

#include <chrono>
#include <cstdint>
#include <netinet/in.h>

enum class listen_failure { none, socket, bind, listen };

// Connections the kernel keeps waiting for accept: room for a burst, so none
// of it is dropped and left to retry a second later.
constexpr int LISTEN_BACKLOG = 128;

// A listener whose accept failed for want of a descriptor (or of memory)
// waits this long at most, or until a connection closes, before it tries
// again: the connection stays queued, and retrying at once would only spin.
constexpr std::chrono::milliseconds ACCEPT_PAUSE{100};

// The listening socket, or -1 with `failed` naming the step that failed and
// errno saying why. A port reserved below gives its reserved socket, once.
// `address` (IPv4, host order) is the local address bound: every one unless
// given (the web ports' --web-bind).
int tcp_listener_open(int port, int backlog, listen_failure& failed, uint32_t address = INADDR_ANY);

// Opens a listening socket on a port the system picks and keeps it for the
// tcp_listener_open of that port: the port is known before the server that
// listens on it starts, and nothing else can take it meanwhile. 0 when no
// port can be had.
int tcp_listener_reserve();

// A listening port could not be opened, and its caller has said why on
// standard error. Without a window the program then ends with status 1, so
// that whoever started it sees the failure; with the window it runs on, and
// `show_overlay` puts up the communication error overlay.
void listening_failed(bool show_overlay);
