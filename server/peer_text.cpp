// A peer for the log (see peer_text.h).
#include "server/peer_text.h"

peer_text describe_peer(const sockaddr_in& peer)
{
    peer_text p{};
    inet_ntop(AF_INET, &peer.sin_addr, p.address, sizeof p.address);
    p.port = ntohs(peer.sin_port);
    return p;
}
