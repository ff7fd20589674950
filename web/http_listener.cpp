// The listener's loop. One peer can never stop it: an accept that fails for
// that peer, or for want of a descriptor, costs that connection only, and
// when descriptors or memory run out the listener waits until a connection
// closes (at most ACCEPT_PAUSE) instead of failing again at once.
#include "web/http_listener.h"

#include "core/log.h"
#include "core/port_holder.h"
#include "core/settings.h"
#include "core/tcp_listener.h"
#include "core/world.h"
#include "web/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace {

// Accept failures that belong to one connection, not to the listener: the
// listener goes on after them.
bool accept_error_is_passing(int error)
{
    switch (error) {
    case EINTR: case ECONNABORTED: case EPROTO: case ENETDOWN: case ENOPROTOOPT:
    case EHOSTDOWN: case ENONET: case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH:
    case EAGAIN: case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: case EPERM:
        return true;
    default:
        return false;
    }
}

bool accept_error_is_shortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// The listening socket, or -1 once its failure has been reported.
int open_listener(int port, bool essential)
{
    listen_failure failed;
    int listener = tcp_listener_open(port, LISTEN_BACKLOG, failed, settings.web_bind);
    if (failed == listen_failure::socket) {
        log_line("cannot create socket\n");
        listening_failed(false);
    } else if (failed != listen_failure::none) {
        const std::string advice =
            port_failure_advice(port, errno, port == settings.script_port ? "--script-port" : "--web-port");
        if (failed == listen_failure::bind)
            log_line("httpd(): cannot bind to port %d%s\n", port, advice.c_str());
        else
            log_line("httpd(): cannot listen to port %d%s\n", port, advice.c_str());
        listening_failed(essential);
    }
    return listener;
}

// Lines that a flood of browsers, or of failures, would repeat (both ports).
log_limit accept_failures, refusals;

} // namespace

void httpd(int port, router route, bool essential, http_workers& workers)
{
    become_web_thread("httpd");
    int listener = open_listener(port, essential);
    if (listener < 0)
        return;
    log_line("httpd: listening for connections on port %d...\n", port);
    for (;;) {
        sockaddr_in peer{};
        socklen_t peer_size = sizeof peer;
        int sock = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (sock < 0) {
            int error = errno;
            if (error == EINTR)
                continue;
            log_limited(accept_failures, "cannot accept connection\n");
            if (!accept_error_is_passing(error))
                return;
            if (accept_error_is_shortage(error))
                workers.wait_for_a_close(ACCEPT_PAUSE);
            continue;
        }
        char dotted[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
        if (web_private_mode && ntohl(peer.sin_addr.s_addr) != INADDR_LOOPBACK) {
            log_limited(refusals, "accept_connection(): reject connection from %s %d\n", dotted,
                        ntohs(peer.sin_port));
            close(sock);
            continue;
        }
        if (!workers.admit(peer.sin_addr.s_addr)) {
            workers.turn_away(sock, peer.sin_addr.s_addr);
            continue;
        }
        log_line("http connected from %s %d\n", dotted, sock);
        workers.adopt(sock, route, peer.sin_addr.s_addr);
    }
}
