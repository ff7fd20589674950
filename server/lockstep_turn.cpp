// The lockstep turn (see lockstep_turn.h).
#include "server/lockstep_turn.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

#include "core/world_lock.h"
#include "server/output.h"

namespace {

using turn_clock = std::chrono::steady_clock;

// Waits until `fd` reports one of `events` or `deadline` has passed; what it
// reported, 0 at the deadline. Looks once even when the deadline is past.
short wait_for(int fd, short events, turn_clock::time_point deadline)
{
    for (;;) {
        const turn_clock::duration left = std::max(deadline - turn_clock::now(), turn_clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p = {fd, events, 0};
        const int ready = ppoll(&p, 1, &wait, nullptr);
        if (ready > 0)
            return p.revents;
        if (ready < 0 && errno != EINTR)
            return POLLERR;
        if (ready == 0 && left == turn_clock::duration::zero())
            return 0;
    }
}

// Waits for client i's next bytes, sending its waiting replies as its socket
// takes them; false when the deadline came first.
bool wait_for_input(int i, turn_clock::time_point deadline)
{
    for (;;) {
        const client& c = clients[i];
        const short got = wait_for(c.sock, static_cast<short>(POLLIN | (c.out_len > 0 ? POLLOUT : 0)), deadline);
        if (got == 0)
            return false;
        if (got & POLLOUT)
            output_flush(i);
        if (got & (POLLIN | POLLERR | POLLHUP | POLLNVAL))
            return true;
    }
}

// Client i's part of the turn: its commands until one paced command has run,
// it has gone, or its time is up (false).
bool client_part(int i, std::chrono::milliseconds timeout)
{
    const client& c = clients[i];
    const turn_clock::time_point deadline = turn_clock::now() + timeout;
    for (;;) {
        bool readable = false;
        if (!input_waiting(c)) {
            // What it is answered now it may need before it sends more.
            output_flush(i);
            if (!wait_for_input(i, deadline))
                return false;
            readable = true;
        }
        {
            world_guard guard(world_lock);
            if (!may_stay(i)) {
                close_connection(i);
                return true;
            }
            if (!serve_client(i, readable))
                return true; // it went away: its turtle stays as a zombie
        }
        if (c.frame_wait > 0 || turn_clock::now() >= deadline) {
            output_flush(i);
            return c.frame_wait > 0;
        }
    }
}

} // namespace

bool lockstep_wait_for_connection(std::chrono::milliseconds within)
{
    return listen_sock >= 0 && wait_for(listen_sock, POLLIN, turn_clock::now() + within) &&
           accept_waiting_connections() > 0;
}

turn_outcome lockstep_turn(std::chrono::milliseconds timeout)
{
    turn_outcome out;
    accept_waiting_connections();
    close_clients_that_must_go();
    if (client_count == 0 && !lockstep_wait_for_connection(timeout))
        return out;
    for (int i = 0; i < MAX_CLIENT; i++) {
        if (clients[i].sock < 0)
            continue;
        out.parts++;
        if (!client_part(i, timeout))
            out.cut |= 1u << i;
    }
    return out;
}
