#include "web/proxy_prefix.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {
bool plain_path(std::string_view path)
{
    // "//host" would name another origin in the page's script tags.
    if (path.empty() || path.front() != '/' || path.size() > PROXY_PREFIX_MAX || path.find("//") != path.npos)
        return false;
    for (char c : path) {
        const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit && !std::strchr("-_.~/", c))
            return false;
    }
    return true;
}

bool from_this_computer(int sock)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    return getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET &&
           ntohl(peer.sin_addr.s_addr) == INADDR_LOOPBACK;
}
} // namespace

std::optional<std::string> proxy_script_base(const http_request& request)
{
    if (!request.forwarded_prefix || !plain_path(request.forwarded_prefix) || !from_this_computer(request.sock))
        return std::nullopt;
    std::string base = request.forwarded_prefix;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}
