#include "core/tcp_listener.h"

#include "core/settings.h"
#include "core/world.h"

#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int tcp_listener_open(int port, int backlog, listen_failure& failed)
{
    failed = listen_failure::none;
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
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        failed = listen_failure::bind;
    } else if (listen(sock, backlog) != 0) {
        failed = listen_failure::listen;
    } else {
        return sock;
    }
    close(sock);
    return -1;
}

void listening_failed(bool show_overlay)
{
    if (settings.headless)
        std::quick_exit(1); // as at the end of a run: nothing is shut down in order
    if (show_overlay)
        comm_error = 1;
}
