// The web listener over real sockets, short of what it needs: when no
// thread to serve connections can be started, each accepted socket is closed
// and the listener goes on accepting; when accept finds no free descriptor,
// the listener waits and serves once one is free. Each listener and its
// workers run in a forked child whose limits are lowered.
#include "web/http_listener.h"

#include "descriptor_starving.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <pthread.h>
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

constexpr int MAX_OPEN = 16;

std::optional<document> page_router(const http_request&)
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

// What a child is short of: the threads that serve connections from the
// start, or later, once its worker runs, descriptors for accepted sockets.
enum class shortage { threads, descriptors };

// A listener with one worker in a forked child, its stderr collected through
// a pipe; the child runs `starve`, which takes away what it needs.
class ListenerChild {
public:
    ListenerChild(void (*starve)(), shortage what)
    {
        port = free_port();
        int log_pipe[2];
        if (pipe(log_pipe) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(log_pipe[1], STDERR_FILENO);
            if (what == shortage::threads)
                starve();
            try {
                http_workers& workers = *new http_workers(MAX_OPEN);
                workers.start(1);
                if (what == shortage::descriptors)
                    starve();
                httpd(port, page_router, false, workers);
            } catch (...) {
                // An exception out of the listener is the fault; end here, not in the test runner.
            }
            _exit(3);
        }
        close(log_pipe[1]);
        log_fd = log_pipe[0];
    }

    ~ListenerChild()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (log_fd >= 0)
            close(log_fd);
    }

    // A connection once the child listens; -1 when it never does.
    int connect_when_listening() const
    {
        for (int i = 0; i < 200; i++) {
            int sock = connect_to(port);
            if (sock >= 0)
                return sock;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return -1;
    }

    bool alive() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    // Everything the child wrote to stderr; ends the child.
    std::string log()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = read(log_fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    int port = 0;

private:
    pid_t pid = -1;
    int log_fd = -1;
};

// No room in the address space for one more thread stack.
void starve_threads()
{
    // The C library keeps the stacks of threads that ended earlier in this
    // process (earlier tests) for reuse; asking for bigger ones than those
    // makes every new thread need fresh address space.
    pthread_attr_t bigger;
    pthread_attr_init(&bigger);
    pthread_attr_setstacksize(&bigger, 64u << 20);
    pthread_setattr_default_np(&bigger);
    pthread_attr_destroy(&bigger);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(address_space_bytes() + (1 << 20));
    setrlimit(RLIMIT_AS, &limit);
}

TEST(WebListener, ConnectionWithoutWorkerIsClosedAndListeningGoesOn)
{
    ListenerChild child(starve_threads, shortage::threads);
    int first = child.connect_when_listening();
    ASSERT_GE(first, 0) << "the listener never listened";
    for (int round = 0; round < 2; round++) {
        int sock = round == 0 ? first : connect_to(child.port);
        ASSERT_GE(sock, 0) << "the listener stopped after a failed thread start";
        send(sock, "GET / HTTP/1.1\r\n\r\n", 18, MSG_NOSIGNAL);
        char byte;
        ssize_t got = recv(sock, &byte, 1, 0);
        // Closed with our request unread, the peer may answer with a reset.
        EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET)) << "the accepted socket was not closed";
        close(sock);
    }
    EXPECT_TRUE(child.alive()) << "the listener's process ended";
    std::string log = child.log();
    EXPECT_NE(log.find("httpd(): cannot start a connection thread\n"), std::string::npos) << log;
}

TEST(WebListener, AcceptWithoutDescriptorsWaitsAndServesLater)
{
    // Room for the listening socket but for no accepted one, for about a second.
    ListenerChild child([] { starve_descriptors_for_a_while(1); }, shortage::descriptors);
    int sock = child.connect_when_listening();
    ASSERT_GE(sock, 0) << "the listener never listened";
    send(sock, "GET / HTTP/1.1\r\n\r\n", 18, MSG_NOSIGNAL);
    char head[15] = {};
    EXPECT_EQ(recv(sock, head, sizeof head, MSG_WAITALL), 15);
    EXPECT_EQ(std::string(head, sizeof head), "HTTP/1.1 200 OK");
    close(sock);
    EXPECT_TRUE(child.alive());
    std::string log = child.log();
    EXPECT_NE(log.find("cannot accept connection\n"), std::string::npos) << log;
}

} // namespace
