// A peer's address and port as the log lines give them. A plain function of
// its argument, on any thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

struct peer_text {
    char address[INET_ADDRSTRLEN];
    int port;
};

peer_text describe_peer(const sockaddr_in& peer);
