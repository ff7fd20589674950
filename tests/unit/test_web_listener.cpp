// The web listener over real sockets: when a connection thread cannot be
// started, the accepted socket is closed and the listener goes on accepting.
// The listener runs in a forked child whose address space is too small for
// one more thread stack.
#include "web/http_server.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::optional<document> page_router(const char*)
{
    return owned_document(doc_kind::html, "page");
}

int free_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

int connect_to(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    timeval wait{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return s;
}

long address_space_bytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kb)
            break;
    return kb * 1024;
}

// Child: the listener with no room for a thread stack; never returns.
[[noreturn]] void run_starved_listener(int port, int log_fd)
{
    dup2(log_fd, STDERR_FILENO);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(address_space_bytes() + (1 << 20));
    setrlimit(RLIMIT_AS, &limit);
    try {
        httpd(port, page_router, false);
    } catch (...) {
        // An exception out of the listener is the fault; end here, not in the test runner.
    }
    _exit(3);
}

TEST(WebListener, ConnectionWithoutThreadIsClosedAndListeningGoesOn)
{
    int port = free_port();
    int log_pipe[2];
    ASSERT_EQ(pipe(log_pipe), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        run_starved_listener(port, log_pipe[1]);
    close(log_pipe[1]);

    int first = -1;
    for (int i = 0; i < 200 && first < 0; i++) {
        first = connect_to(port);
        if (first < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_GE(first, 0) << "the listener never listened";
    for (int round = 0; round < 2; round++) {
        int sock = round == 0 ? first : connect_to(port);
        ASSERT_GE(sock, 0) << "the listener stopped after a failed thread start";
        send(sock, "GET / HTTP/1.1\r\n\r\n", 18, MSG_NOSIGNAL);
        char byte;
        ssize_t got = recv(sock, &byte, 1, 0);
        // Closed with our request unread, the peer may answer with a reset.
        EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET)) << "the accepted socket was not closed";
        close(sock);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the listener's process ended";

    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    std::string log;
    char buffer[512];
    ssize_t n;
    while ((n = read(log_pipe[0], buffer, sizeof buffer)) > 0)
        log.append(buffer, static_cast<std::size_t>(n));
    close(log_pipe[0]);
    EXPECT_NE(log.find("httpd(): cannot start a connection thread\n"), std::string::npos) << log;
}

} // namespace
