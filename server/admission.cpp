// Admission to the turtle port (see admission.h).
#include "server/admission.h"

#include "core/log.h"
#include "core/settings.h"
#include "core/world.h"
#include "server/clients.h"
#include "server/peer_text.h"
#include "server/rejoin.h"
#include "sim/lifecycle.h"
#include "sim/zombies.h"

std::atomic<uint32_t> connections_refused{0};

namespace {

log_limit address_full, no_turtle;

// A turtle's name as the log can carry it: a name is any bytes a client
// chose, so what is not printable ASCII is shown as "?".
void printable_name(const char* name, char (&out)[NAME_SIZE])
{
    int n = 0;
    for (; n < NAME_SIZE - 1 && name[n] != '\0'; n++)
        out[n] = name[n] >= 0x20 && name[n] < 0x7F ? name[n] : '?';
    out[n] = '\0';
}

// Erases zombie tid (none when -1) for the newcomer from `peer`, with a line naming it.
void make_room(int zombie, const sockaddr_in& peer)
{
    if (zombie < 0)
        return;
    char name[NAME_SIZE];
    printable_name(turtles[static_cast<size_t>(zombie)].name, name);
    const peer_text who = describe_peer(peer);
    log_line("accept_connection(): the zombie \"%s\" (turtle %d) is erased to make room for %s %d\n", name, zombie,
             who.address, who.port);
    erase_zombie(zombie);
}

} // namespace

bool address_has_room(const sockaddr_in& peer, const char* address)
{
    const int most = settings.max_clients_per_address;
    if (most == NO_LIMIT)
        return true;
    int held = 0;
    for (const client& c : clients)
        held += c.sock >= 0 && c.peer.sin_addr.s_addr == peer.sin_addr.s_addr ? 1 : 0;
    if (held < most)
        return true;
    log_limited(address_full, "accept_connection(): %s has %d clients, the most for one address\n", address, held);
    return false;
}

int client_turtle(int index, const sockaddr_in& peer)
{
    make_room(lowest_free_slot() < 0 ? longest_zombie() : -1, peer);
    int tid = turtle_spawn(0, index);
    // A zombie left in the maze's birth cell would keep every later client out.
    for (int blocker; tid < 0 && maze_mode && (blocker = longest_zombie(in_birth_cell)) >= 0;) {
        make_room(blocker, peer);
        tid = turtle_spawn(0, index);
    }
    if (tid >= 0)
        rejoin_note_birth(tid, peer);
    return tid;
}

void note_no_turtle(const sockaddr_in& peer)
{
    const peer_text who = describe_peer(peer);
    connections_refused++;
    log_limited(no_turtle, "accept_connection(): no turtle can be born for %s %d\n", who.address, who.port);
}
