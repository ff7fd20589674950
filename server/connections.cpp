#include "server/connections.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log.h"
#include "core/tcp_listener.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "server/framing.h"
#include "server/turtle_server.h"
#include "sim/lifecycle.h"
#include "sim/zombies.h"

client clients[MAX_CLIENT];
int32_t client_count = 0;
int listen_sock = -1;

namespace {
constexpr int LISTEN_BACKLOG = 10;
constexpr uint32_t LOCALHOST = 0x7F000001; // 127.0.0.1

// The display's end of frame writes a byte here to wake the server thread.
int wake_pipe[2] = {-1, -1};

// A failed accept leaves its connection waiting, so the listening socket stays
// readable: it sits out one wait, and the retries come at the wait's pace
// instead of as fast as the thread can spin.
bool accept_failed = false;

struct peer_text {
    char address[INET_ADDRSTRLEN];
    int port;
};

peer_text describe(const sockaddr_in& peer)
{
    peer_text p{};
    inet_ntop(AF_INET, &peer.sin_addr, p.address, sizeof p.address);
    p.port = ntohs(peer.sin_port);
    return p;
}

void clear_record(client& c)
{
    c.sock = -1;
    c.tid = -1;
    c.line[0] = '\0';
    c.line_len = 0;
    c.frame_wait = 0;
    c.trail_owed = 0;
    c.overlong = 0;
    c.send_failed = 0;
    c.peer_gone = 0;
    c.send_waited_us = 0;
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

// The client went away, or stopped taking its replies: its turtle stays as a zombie.
void drop_client(int index)
{
    int tid = clients[index].tid;
    if (tid >= 0)
        turtle_make_zombie(tid, zombie_clock());
    close_connection(index);
}

// The count of ended turtles when the server last looked for their clients.
uint32_t turtles_ended_seen = 0;

// Whether client `index` still drives the turtle it was given (world lock held).
bool drives_its_turtle(int index)
{
    const int32_t tid = clients[index].tid;
    return tid >= 0 && tid < MAX_TURTLE && turtles[tid].has(flag::alive) && turtles[tid].owner == index;
}

} // namespace

void accept_connection()
{
    sockaddr_in peer{};
    socklen_t peer_len = sizeof peer;
    int sock = accept4(listen_sock, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
    if (sock < 0) {
        log_line("accept_connection(): accept() failure\n");
        accept_failed = true;
        return;
    }
    peer_text who = describe(peer);
    if (client_count >= MAX_CLIENT) {
        close(sock);
        log_line("accept_connection(): reaches MAX_CLIENT\n");
        return;
    }
    if (private_mode && ntohl(peer.sin_addr.s_addr) != LOCALHOST) {
        log_line("accept_connection(): reject connection from %s %d\n", who.address, who.port);
        close(sock);
        return;
    }
    log_line("handling client from %s %d\n", who.address, who.port);
    // Replies are single short lines; do not let them wait for acknowledgements.
    int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    world_guard guard(world_lock);
    int index = 0;
    while (index < MAX_CLIENT && clients[index].sock >= 0)
        index++;
    int tid = index < MAX_CLIENT ? turtle_spawn(0, index) : -1;
    if (tid < 0) {
        close(sock);
        return;
    }
    client& c = clients[index];
    clear_record(c);
    c.sock = sock;
    c.peer = peer;
    c.tid = tid;
    client_count++;
}

void receive_pass(const bool readable[MAX_CLIENT])
{
    world_guard guard(world_lock);
    for (int i = 0; i < MAX_CLIENT; i++) {
        client& c = clients[i];
        if (c.sock < 0)
            continue;
        if (!drives_its_turtle(i)) {
            // Its turtle ended while the server waited, and the slot may
            // already hold someone else's, so nothing more is read.
            close_connection(i);
            continue;
        }
        if (!readable[i] || c.frame_wait != 0)
            continue;
        char scratch[RECEIVE_SIZE];
        ssize_t n = recv(c.sock, scratch, sizeof scratch, 0);
        if (n <= 0) {
            drop_client(i);
            return; // later clients wait for the next pass
        }
        feed_client_bytes(i, scratch, static_cast<int>(n));
        if (c.send_failed) {
            drop_client(i);
            return;
        }
    }
}

namespace {

// Waits for the listening socket and the clients that may be read, then runs
// the accept step and the receive pass for what became readable.
void wait_and_serve()
{
    pollfd fds[MAX_CLIENT + 2];
    int client_of[MAX_CLIENT + 2];
    int count = 0;
    if (listen_sock >= 0 && !accept_failed) {
        fds[count] = {listen_sock, POLLIN, 0};
        client_of[count++] = -1;
    }
    accept_failed = false;
    if (wake_pipe[0] >= 0) {
        fds[count] = {wake_pipe[0], POLLIN, 0};
        client_of[count++] = -2;
    }
    for (int i = 0; i < MAX_CLIENT; i++) {
        if (clients[i].sock >= 0 && clients[i].frame_wait == 0) {
            fds[count] = {clients[i].sock, POLLIN, 0};
            client_of[count++] = i;
        }
    }
    int ready = poll(fds, static_cast<nfds_t>(count), WAIT_MS);
    if (ready <= 0)
        return;

    bool listener_ready = false;
    bool readable[MAX_CLIENT] = {};
    bool any_client = false;
    for (int k = 0; k < count; k++) {
        if (!fds[k].revents)
            continue;
        if (client_of[k] == -1)
            listener_ready = true;
        else if (client_of[k] == -2)
            drain_wake_pipe();
        else
            readable[client_of[k]] = any_client = true;
    }
    if (listener_ready)
        accept_connection();
    if (any_client)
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
        log_line("init_socket(): cannot bind to port %d\n", port);
        return -1;
    case listen_failure::listen:
        log_line("init_socket(): listen() failure for port %d\n", port);
        return -1;
    case listen_failure::none:
        break;
    }
    reset_clients();
    ensure_wake_pipe();
    return sock;
}

void close_clients_of_ended_turtles()
{
    world_guard guard(world_lock);
    for (int i = 0; i < MAX_CLIENT; i++)
        if (clients[i].sock >= 0 && !drives_its_turtle(i))
            close_connection(i);
}

void server_round()
{
    const uint32_t ended = turtles_ended.load();
    if (ended != turtles_ended_seen) {
        turtles_ended_seen = ended;
        close_clients_of_ended_turtles();
    }
    wait_and_serve();
}

void close_connection(int index)
{
    if (index < 0 || index >= MAX_CLIENT || clients[index].sock < 0)
        return;
    client& c = clients[index];
    peer_text who = describe(c.peer);
    log_line("closing connection from %s %d\n", who.address, who.port);
    close(c.sock);
    client_count--;
    clear_record(c);
}

void release_paced_clients()
{
    bool any_waiting = false;
    for (client& c : clients) {
        any_waiting = c.frame_wait.exchange(0) != 0 || any_waiting;
        c.trail_owed = 0;
    }
    if (any_waiting && wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
}
