// The connection a fuzz target serves: a local socket pair with room enough
// in both directions that no reply or response ever blocks the target.
#pragma once

#include <cstdlib>
#include <sys/socket.h>

struct socket_pair {
    int server_end;
    int peer_end;
};

inline socket_pair open_socket_pair(int buffer_bytes)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        std::abort();
    for (int s : pair) {
        setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer_bytes, sizeof buffer_bytes);
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer_bytes, sizeof buffer_bytes);
    }
    return {pair[0], pair[1]};
}
