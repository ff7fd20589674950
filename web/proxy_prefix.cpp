#include "web/proxy_prefix.h"

#include "web/request_origin.h"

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
} // namespace

std::optional<std::string> proxy_script_base(const http_request& request)
{
    if (!request.forwarded_prefix || !plain_path(request.forwarded_prefix) ||
        !trusted_proxy(peer_address(request.sock)))
        return std::nullopt;
    std::string base = request.forwarded_prefix;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}
