#include "server/rejoin.h"

#include "core/fixed_table.h"
#include "core/log.h"
#include "core/world.h"
#include "server/clients.h"
#include "server/peer_text.h"
#include "sim/zombies.h"

namespace {
fixed_table<uint32_t, MAX_TURTLE> born_for{}; // the client's address, network order
} // namespace

void rejoin_note_birth(int tid, const sockaddr_in& peer)
{
    born_for[tid] = peer.sin_addr.s_addr;
}

bool rejoin_zombie(int c, int named)
{
    client& cl = clients[c];
    turtle& zombie = turtles[named];
    if (!zombie.has(flag::zombie) || zombie.ttl > 0 || born_for[named] != cl.peer.sin_addr.s_addr)
        return false;
    // The fresh turtle was never more than a moment's: it goes as a zombie would.
    erase_zombie(cl.tid);
    zombie.flags &= ~flag::zombie;
    zombie.owner = c;
    const peer_text who = describe_peer(cl.peer);
    log_line("rejoin(): %s %d takes back its zombie (turtle %d)\n", who.address, who.port, named);
    cl.tid = named;
    return true;
}
