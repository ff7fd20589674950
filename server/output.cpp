// Client output buffers (see output.h): one ring of OUTPUT_LIMIT bytes per
// client record, in static storage; the record keeps where its bytes start and
// how many there are.
#include "server/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

#include "server/clients.h"

ssize_t (*output_send)(int sock, const msghdr* message, int flags) = sendmsg;

namespace {
char rings[MAX_CLIENT][OUTPUT_LIMIT];

// Send failures after which nobody is there to read: the peer reset or left,
// or the connection timed out. The receive that follows finds it too.
bool connection_broken(int error)
{
    switch (error) {
    case EPIPE: case ECONNRESET: case ENOTCONN: case ETIMEDOUT: case ECONNABORTED:
    case EHOSTUNREACH: case ENETUNREACH: case ENETDOWN: case EHOSTDOWN:
        return true;
    default:
        return false;
    }
}
} // namespace

void output_flush(int c)
{
    client& cl = clients[c];
    while (cl.out_len > 0) {
        // The waiting bytes in at most two pieces: to the ring's end, then from its start.
        int first = cl.out_len < OUTPUT_LIMIT - cl.out_start ? cl.out_len : OUTPUT_LIMIT - cl.out_start;
        iovec pieces[2] = {{rings[c] + cl.out_start, static_cast<size_t>(first)},
                           {rings[c], static_cast<size_t>(cl.out_len - first)}};
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = cl.out_len > first ? 2 : 1;
        ssize_t n = output_send(cl.sock, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && connection_broken(errno)) {
            cl.peer_gone = 1;
            cl.out_len = 0;
            return;
        }
        if (n <= 0)
            return; // no room for now: sent when poll reports room
        cl.out_start = static_cast<int32_t>((cl.out_start + n) % OUTPUT_LIMIT);
        cl.out_len -= static_cast<int32_t>(n);
    }
}

void output_write(int c, const char* bytes, int len)
{
    client& cl = clients[c];
    if (cl.peer_gone || cl.send_failed || len <= 0)
        return;
    if (len > OUTPUT_LIMIT - cl.out_len) {
        cl.send_failed = 1;
        return;
    }
    std::size_t end = static_cast<std::size_t>(cl.out_start + cl.out_len) % OUTPUT_LIMIT;
    std::size_t size = static_cast<std::size_t>(len);
    std::size_t first = std::min(size, OUTPUT_LIMIT - end);
    std::memcpy(rings[c] + end, bytes, first);
    std::memcpy(rings[c], bytes + first, size - first);
    cl.out_len += len;
}
