// Starting the turtle server: the listening socket on the turtle port and the
// thread that serves it for as long as the process lives; and the end of a
// frame, which lets the paced clients be read again.
#include "server/turtle_server.h"

#include <system_error>
#include <thread>
#include <unistd.h>

#include "core/log.h"
#include "core/settings.h"
#include "core/tcp_listener.h"
#include "server/connections.h"

namespace {
void turtle_server_thread()
{
    // Descriptor 0 is a socket like any other here.
    while (listen_sock >= 0)
        server_round();
}
} // namespace

void start_turtle_server()
{
    listen_sock = init_socket(settings.turtle_port);
    if (listen_sock < 0) {
        listening_failed(true);
        return;
    }
    // In lockstep the thread of the frames serves the clients between its
    // frames (server/lockstep_turn.h).
    if (settings.lockstep)
        return;
    try {
        std::thread(turtle_server_thread).detach();
    } catch (const std::system_error&) {
        log_line("start_turtle_server(): cannot start the server thread\n");
        // Nobody would accept: refuse connections rather than leave them hanging.
        close(listen_sock);
        listen_sock = -1;
        listening_failed(true);
    }
}

void release_paced_clients()
{
    bool any_waiting = false;
    for (client& c : clients) {
        any_waiting = c.frame_wait.exchange(0) != 0 || any_waiting;
        c.trail_owed = 0;
    }
    if (any_waiting)
        wake_server_thread();
}
