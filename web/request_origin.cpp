// Where a request comes from (see request_origin.h).
#include "web/request_origin.h"

#include "core/settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

bool trusted_proxy(uint32_t address)
{
    for (int k = 0; k < settings.trusted_proxy_count; k++)
        if (htonl(settings.trusted_proxies[k]) == address)
            return true;
    return false;
}

uint32_t peer_address(int sock)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET)
        return 0;
    return peer.sin_addr.s_addr;
}

uint32_t request_origin(uint32_t peer, const char* forwarded_for)
{
    if (!forwarded_for || !trusted_proxy(peer))
        return peer;
    // The first address is the browser's, as the proxy saw it; one that is not
    // a plain IPv4 address leaves the request the proxy's own.
    char first[INET_ADDRSTRLEN] = "";
    const std::size_t n = std::strcspn(forwarded_for, ", \t");
    in_addr forwarded{};
    if (n >= sizeof first)
        return peer;
    std::memcpy(first, forwarded_for, n);
    return inet_pton(AF_INET, first, &forwarded) == 1 ? forwarded.s_addr : peer;
}
