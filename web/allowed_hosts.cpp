// Allowed Host values (see allowed_hosts.h). The interfaces are looked at
// for each question: a page is built once for each spectator, and an address
// may come or go while the program runs.
#include "web/allowed_hosts.h"

#include "core/host_header.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text_nocase.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <limits.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string public_host; // written once at start-up, read afterwards

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && prefix_equal_nocase(a.data(), b.data(), a.size());
}

bool this_computers_name(std::string_view host)
{
    char name[HOST_NAME_MAX + 1] = "";
    return gethostname(name, sizeof name) == 0 && same_name(host, name);
}

// Whether the IPv4 address (network order) is one the web ports listen on.
bool listened_on(uint32_t address)
{
    if (settings.web_bind != 0)
        return address == htonl(settings.web_bind);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* i = interfaces; i && !found; i = i->ifa_next)
        found = i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
                reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == address;
    freeifaddrs(interfaces);
    return found;
}

} // namespace

void load_public_url()
{
    const char* url = settings.public_url ? settings.public_url : std::getenv(PUBLIC_URL_VARIABLE);
    public_host = url ? url_host(url) : std::string();
    if (url && public_host.empty())
        log_line("quorvane: %s names no host (http://HOST or https://HOST:PORT); it is left out\n", url);
}

bool host_is_ours(std::string_view host)
{
    if (same_name(host, "localhost") || (!public_host.empty() && same_name(host, public_host)) ||
        this_computers_name(host))
        return true;
    const std::string text(host);
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 && listened_on(address.s_addr);
}
