// The connection manager (see connections.h).
#include "server/connections.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log.h"
#include "core/port_holder.h"
#include "core/settings.h"
#include "core/tcp_listener.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "server/admission.h"
#include "server/class_code.h"
#include "server/client_activity.h"
#include "server/framing.h"
#include "server/input_events.h"
#include "server/output.h"
#include "server/peer_text.h"
#include "sim/ghosts.h"
#include "sim/zombies.h"

int listen_sock = -1;

namespace {
constexpr uint32_t LOCALHOST = 0x7F000001; // 127.0.0.1

// The end of a frame (release_paced_clients) writes a byte here to wake the
// server thread.
int wake_pipe[2] = {-1, -1};

// A failed accept (out of descriptors, mostly) leaves its connection waiting,
// so the listening socket stays readable: it sits out of the wait until a
// connection closes, which frees a descriptor, or ACCEPT_PAUSE has passed,
// instead of failing again as fast as the thread can spin.
using server_clock = std::chrono::steady_clock;
server_clock::time_point accept_paused_until{};

// Lines that a flood of connections, or of failures, would repeat.
log_limit accept_failures, full_table, refusals;

void clear_record(client& c)
{
    c.sock = -1;
    c.tid = -1;
    c.line[0] = '\0';
    c.line_len = 0;
    c.frame_wait = 0;
    c.trail_owed = 0;
    c.overlong = 0;
    c.backlog = 0;
    c.unread_len = 0;
    c.out_start = 0;
    c.out_len = 0;
    c.send_failed = 0;
    c.peer_gone = 0;
    c.close_after_turn = 0;
    c.admit_by = 0;
    input_box_clear(static_cast<int>(&c - clients));
}

void ensure_wake_pipe()
{
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        log_line("init_socket(): cannot create the wake-up pipe\n");
}

void drain_wake_pipe()
{
    char scratch[64];
    while (read(wake_pipe[0], scratch, sizeof scratch) > 0) {
    }
}

// The client went away, or stopped taking its replies: its turtle stays as a
// zombie, but for a ghost, which goes with its drawings.
void drop_client(int index)
{
    int tid = clients[index].tid;
    if (tid >= 0 && turtles[tid].has(flag::ghost))
        ghost_leave(tid);
    else if (tid >= 0)
        turtle_make_zombie(tid, zombie_clock());
    close_connection(index);
}

// The count of ended turtles when the server last looked for their clients.
uint32_t turtles_ended_seen = 0;

} // namespace

bool drives_its_turtle(int index)
{
    const int32_t tid = clients[index].tid;
    if (tid < 0 || tid >= MAX_TURTLE)
        return false;
    const turtle& t = turtles[static_cast<size_t>(tid)];
    return t.has(flag::alive) && t.owner == index;
}

bool may_stay(int index)
{
    return drives_its_turtle(index) || clients[index].tid < 0;
}


bool accept_connection()
{
    sockaddr_in peer{};
    socklen_t peer_len = sizeof peer;
    int sock = accept4(listen_sock, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
    if (sock < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return false;
        log_limited(accept_failures, "accept_connection(): accept() failure\n");
        accept_paused_until = server_clock::now() + ACCEPT_PAUSE;
        return false;
    }
    peer_text who = describe_peer(peer);
    if (client_count >= settings.max_clients) {
        close(sock);
        connections_refused++;
        log_limited(full_table, "accept_connection(): reaches MAX_CLIENT\n");
        return true;
    }
    if (private_mode && ntohl(peer.sin_addr.s_addr) != LOCALHOST) {
        log_limited(refusals, "accept_connection(): reject connection from %s %d\n", who.address, who.port);
        close(sock);
        return true;
    }
    if (!address_has_room(peer, who.address)) {
        close(sock);
        connections_refused++;
        return true;
    }
    // Replies are single short lines; do not let them wait for acknowledgements.
    int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    world_guard guard(world_lock);
    const double now = zombie_clock();
    if (class_code_barred(peer, now)) {
        close(sock);
        log_limited(refusals, "accept_connection(): %s is refused for its wrong class codes\n", who.address);
        return true;
    }
    int index = 0;
    while (index < MAX_CLIENT && clients[index].sock >= 0)
        index++;
    // With a class code the turtle is born only once the code has come.
    const bool waits_for_code = class_code_required();
    int tid = index < MAX_CLIENT && !waits_for_code ? client_turtle(index, peer) : -1;
    if (tid < 0 && !(waits_for_code && index < MAX_CLIENT)) {
        close(sock);
        note_no_turtle(peer);
        return true;
    }
    log_line("handling client from %s %d\n", who.address, who.port);
    client& c = clients[index];
    clear_record(c);
    c.sock = sock;
    c.peer = peer;
    c.tid = tid;
    activity_start(c, now);
    if (waits_for_code)
        c.admit_by = now + CODE_PATIENCE;
    c.heard_at = server_clock::now();
    client_count++;
    return true;
}

int accept_waiting_connections()
{
    if (listen_sock < 0 || server_clock::now() < accept_paused_until)
        return 0;
    // A burst of connections is taken off the kernel's queue at once, before
    // the queue overflows and the kernel drops some.
    int taken = 0;
    while (taken < LISTEN_BACKLOG && accept_connection())
        taken++;
    return taken;
}

bool input_waiting(const client& c)
{
    return c.backlog || c.unread_len > 0;
}

namespace {
// Frames what client `i` has received and not yet run, within the budget.
void frame_unread(int i, int& budget)
{
    client& c = clients[i];
    int used = feed_client_bytes(i, c.unread, c.unread_len, budget);
    c.unread_len -= used;
    std::memmove(c.unread, c.unread + used, static_cast<size_t>(c.unread_len));
}

} // namespace

bool serve_client(int i, bool readable)
{
    client& c = clients[i];
    int budget = COMMANDS_PER_PASS;
    frame_unread(i, budget);
    if (!input_waiting(c) && !c.send_failed && readable && c.frame_wait == 0) {
        ssize_t n = recv(c.sock, c.unread, sizeof c.unread, 0);
        if (n <= 0) {
            drop_client(i);
            return false; // later clients wait for the next pass
        }
        c.unread_len = static_cast<int32_t>(n);
        c.heard_at = server_clock::now();
        frame_unread(i, budget);
    }
    if (c.send_failed) {
        drop_client(i);
        return false;
    }
    if (c.close_after_turn) {
        output_flush(i);
        close_connection(i);
        return false;
    }
    return true;
}

void receive_pass(const bool readable[MAX_CLIENT])
{
    // Each client's turn holds the lock on its own, so a frame that asks gets
    // in between two turns; the turn's replies are sent after it.
    for (int i = 0; i < MAX_CLIENT; i++) {
        client& c = clients[i];
        if (c.sock < 0)
            continue;
        if (!input_waiting(c) && !(readable[i] && c.frame_wait == 0))
            continue;
        bool pass_goes_on = true;
        {
            world_guard guard(world_lock);
            if (!may_stay(i))
                // Its turtle ended while the server waited, and the slot may
                // already hold someone else's, so nothing more is read.
                close_connection(i);
            else
                pass_goes_on = serve_client(i, readable[i]);
        }
        output_flush(i);
        if (!pass_goes_on)
            return;
    }
}

namespace {

// Waits for the listening socket, the clients that may be read and the
// clients whose replies wait for room, then sends what fits and runs the
// accept step and the receive pass for what became ready. Input that waits
// from an earlier pass is served without waiting.
void wait_and_serve()
{
    pollfd fds[MAX_CLIENT + 2];
    int client_of[MAX_CLIENT + 2];
    int count = 0;
    if (listen_sock >= 0 && server_clock::now() >= accept_paused_until) {
        fds[count] = {listen_sock, POLLIN, 0};
        client_of[count++] = -1;
    }
    if (wake_pipe[0] >= 0) {
        fds[count] = {wake_pipe[0], POLLIN, 0};
        client_of[count++] = -2;
    }
    bool input_left = false;
    for (int i = 0; i < MAX_CLIENT; i++) {
        const client& c = clients[i];
        if (c.sock < 0)
            continue;
        input_left = input_left || input_waiting(c);
        short events = (c.frame_wait == 0 && !input_waiting(c) ? POLLIN : 0) | (c.out_len > 0 ? POLLOUT : 0);
        if (events) {
            fds[count] = {c.sock, events, 0};
            client_of[count++] = i;
        }
    }
    int ready = poll(fds, static_cast<nfds_t>(count), input_left ? 0 : WAIT_MS);
    if (ready < 0 || (ready == 0 && !input_left))
        return;

    bool listener_ready = false;
    bool readable[MAX_CLIENT] = {};
    for (int k = 0; k < count; k++) {
        short got = fds[k].revents;
        if (!got)
            continue;
        int i = client_of[k];
        if (i == -1) {
            listener_ready = true;
        } else if (i == -2) {
            drain_wake_pipe();
        } else {
            if (clients[i].out_len > 0)
                output_flush(i); // also finds a broken connection on POLLERR
            readable[i] = got & (POLLIN | POLLERR | POLLHUP);
        }
    }
    if (listener_ready)
        accept_waiting_connections();
    receive_pass(readable);
}
} // namespace

void reset_clients()
{
    for (client& c : clients)
        clear_record(c);
    client_count = 0;
}

int init_socket(int port)
{
    listen_failure failed;
    int sock = tcp_listener_open(port, LISTEN_BACKLOG, failed);
    switch (failed) {
    case listen_failure::socket:
        log_line("init_socket(): cannot open TCP socket\n");
        return -1;
    case listen_failure::bind:
        log_line("init_socket(): cannot bind to port %d%s\n", port, port_failure_advice(port, errno, "--port").c_str());
        return -1;
    case listen_failure::listen:
        log_line("init_socket(): listen() failure for port %d%s\n", port,
                 port_failure_advice(port, errno, "--port").c_str());
        return -1;
    case listen_failure::none:
        break;
    }
    // Accepted until none waits: see wait_and_serve.
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);
    reset_clients();
    ensure_wake_pipe();
    return sock;
}

void close_clients_of_ended_turtles()
{
    world_guard guard(world_lock);
    for (int i = 0; i < MAX_CLIENT; i++)
        if (clients[i].sock >= 0 && !may_stay(i))
            close_connection(i);
}

void close_idle_clients(server_clock::time_point now)
{
    const std::chrono::duration<double> patience(settings.idle_timeout);
    for (int i = 0; i < MAX_CLIENT; i++) {
        client& c = clients[i];
        if (c.sock < 0)
            continue;
        if (c.frame_wait != 0 || input_waiting(c))
            c.heard_at = now; // the server owes it a turn, not the other way round
        else if (now - c.heard_at >= patience) {
            world_guard guard(world_lock);
            peer_text who = describe_peer(c.peer);
            log_line("close_idle_clients(): %s %d sent nothing for %g s\n", who.address, who.port,
                     settings.idle_timeout);
            if (drives_its_turtle(i))
                drop_client(i);
            else
                close_connection(i); // its turtle ended already; the slot may be another's
        }
    }
}

void close_clients_without_code(double now)
{
    for (int i = 0; i < MAX_CLIENT; i++)
        if (class_code_overdue(i, now))
            close_connection(i);
}

void close_clients_that_must_go()
{
    const uint32_t ended = turtles_ended.load();
    if (ended != turtles_ended_seen) {
        turtles_ended_seen = ended;
        close_clients_of_ended_turtles();
    }
    if (class_code_required()) {
        world_guard guard(world_lock);
        close_clients_without_code(zombie_clock());
    }
    if (settings.idle_timeout != NEVER)
        close_idle_clients(server_clock::now());
}

void server_round()
{
    close_clients_that_must_go();
    wait_and_serve();
}

void close_connection(int index)
{
    if (index < 0 || index >= MAX_CLIENT || clients[index].sock < 0)
        return;
    client& c = clients[index];
    peer_text who = describe_peer(c.peer);
    log_line("closing connection from %s %d\n", who.address, who.port);
    close(c.sock);
    accept_paused_until = {};
    client_count--;
    clear_record(c);
}

void wake_server_thread()
{
    if (wake_pipe[1] < 0)
        return;
    char byte = 1;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
}
