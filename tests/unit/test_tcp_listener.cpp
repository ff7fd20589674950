// Reserved listening ports: each one the system picked, no two the same,
// held from the reservation on, and handed to the listener of that port once.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

#include "core/tcp_listener.h"

namespace {

int port_of(int sock)
{
    sockaddr_in addr{};
    socklen_t length = sizeof addr;
    return getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length) == 0 ? ntohs(addr.sin_port) : -1;
}

TEST(TcpListener, AReservedPortIsHeldUntilItsListenerTakesIt)
{
    std::set<int> ports;
    for (int k = 0; k < 3; k++)
        ports.insert(tcp_listener_reserve());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports.count(0), 0u);
    for (const int port : ports) {
        listen_failure failed;
        // Nothing else can bind it meanwhile: a socket of its own fails.
        const int other = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        EXPECT_NE(bind(other, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << port;
        close(other);
        const int sock = tcp_listener_open(port, LISTEN_BACKLOG, failed);
        ASSERT_GE(sock, 0) << port;
        EXPECT_EQ(port_of(sock), port);
        // Handed over once: a second listener of the port binds it anew, and fails.
        EXPECT_LT(tcp_listener_open(port, LISTEN_BACKLOG, failed), 0);
        EXPECT_EQ(failed, listen_failure::bind);
        close(sock);
    }
}

} // namespace
