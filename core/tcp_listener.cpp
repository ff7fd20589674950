// Listening sockets (see tcp_listener.h). A port reserved earlier
// (tcp_listener_reserve) hands over its socket instead of opening a new one.
#include "core/tcp_listener.h"

#include "core/settings.h"
#include "core/world.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::mutex reserved_lock;
std::map<int, int> reserved; // port -> its listening socket

int take_reserved(int port)
{
    std::lock_guard<std::mutex> hold(reserved_lock);
    const auto it = reserved.find(port);
    if (it == reserved.end())
        return -1;
    const int sock = it->second;
    reserved.erase(it);
    return sock;
}

} // namespace

int tcp_listener_open(int port, int backlog, listen_failure& failed, uint32_t address)
{
    failed = listen_failure::none;
    if (const int kept = take_reserved(port); kept >= 0) {
        // Listening again sets the caller's backlog.
        if (listen(kept, backlog) == 0)
            return kept;
        failed = listen_failure::listen;
        close(kept);
        return -1;
    }
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (sock < 0) {
        failed = listen_failure::socket;
        return -1;
    }
    // Lets the program start again at once after it quit with connections
    // open; a port held by a listening program still fails to bind.
    int one = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(address);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        failed = listen_failure::bind;
    } else if (listen(sock, backlog) != 0) {
        failed = listen_failure::listen;
    } else {
        return sock;
    }
    const int error = errno;
    close(sock);
    errno = error;
    return -1;
}

int tcp_listener_reserve()
{
    listen_failure failed;
    const int sock = tcp_listener_open(0, LISTEN_BACKLOG, failed);
    if (sock < 0)
        return 0;
    sockaddr_in addr{};
    socklen_t length = sizeof addr;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        close(sock);
        return 0;
    }
    const int port = ntohs(addr.sin_port);
    std::lock_guard<std::mutex> hold(reserved_lock);
    reserved[port] = sock;
    return port;
}

void listening_failed(bool show_overlay)
{
    if (settings.headless)
        std::quick_exit(1); // as at the end of a run: nothing is shut down in order
    if (show_overlay)
        comm_error = 1;
}
