// The worker threads over real socket pairs: a browser that stops reading its
// response does not hold the only worker from the others, the cap on open
// connections turns the next one away with 503 until one closes, and so does
// the cap on one address's, which counts a trusted proxy's connections by the
// address each request names.
#include "web/http_workers.h"

#include "web/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int HUGE_BODY = 8 << 20; // far more than any socket buffer holds

std::optional<document> sized_router(const http_request& request)
{
    if (std::strstr(request.line, "/huge"))
        return owned_document(doc_kind::html, std::string(HUGE_BODY, 'h'));
    return owned_document(doc_kind::json, "[]");
}

constexpr const char* SMALL_RESPONSE = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                       "Connection: Keep-Alive\r\nServer: Quorvane/0.1\r\n\r\n[]";

struct browser {
    int server_end = -1;
    int own_end = -1;

    browser()
    {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        server_end = pair[0];
        own_end = pair[1];
    }
    ~browser() { close(own_end); }

    void send_text(const char* text) const { EXPECT_GT(send(own_end, text, std::strlen(text), MSG_NOSIGNAL), 0); }

    // What arrives within `seconds`, until `want` bytes have or the end of the stream.
    std::string receive(std::size_t want, int seconds = 5) const
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buffer[4096];
        while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{own_end, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0)
                continue;
            ssize_t n = recv(own_end, buffer, std::min(sizeof buffer, want - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Everything until the end of the stream, and how it ended: 0 for a
    // clean end, else the error (ECONNRESET for a reset, ETIMEDOUT for none).
    std::pair<std::string, int> receive_to_end(int seconds = 5) const
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{own_end, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0)
                continue;
            ssize_t n = recv(own_end, buffer, sizeof buffer, 0);
            if (n <= 0)
                return {got, n == 0 ? 0 : errno};
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return {got, ETIMEDOUT};
    }
};

TEST(WebWorkers, StalledBrowserDoesNotHoldTheOnlyWorker)
{
    http_workers& workers = *new http_workers(8); // workers live as long as the process
    ASSERT_EQ(workers.start(1), 1);
    browser stalled, other;
    for (const browser* b : {&stalled, &other}) {
        ASSERT_TRUE(workers.admit());
        workers.adopt(b->server_end, sized_router);
    }
    stalled.send_text("GET /huge HTTP/1.1\r\n\r\n"); // and never read
    for (int round = 0; round < 3; round++) {
        other.send_text("GET /coin HTTP/1.1\r\n\r\n");
        EXPECT_EQ(other.receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE) << round;
    }
    // The end of the stream after a request: the answer, then the close.
    other.send_text("GET /coin HTTP/1.1\r\n\r\n");
    shutdown(other.own_end, SHUT_WR);
    EXPECT_EQ(other.receive(std::strlen(SMALL_RESPONSE) + 1), SMALL_RESPONSE);
}

TEST(WebWorkers, PastTheCapBrowsersGet503UntilOneCloses)
{
    http_workers& workers = *new http_workers(2);
    ASSERT_EQ(workers.start(2), 2);
    browser first, second, third;
    for (const browser* b : {&first, &second}) {
        ASSERT_TRUE(workers.admit());
        workers.adopt(b->server_end, sized_router);
    }
    ASSERT_FALSE(workers.admit());
    third.send_text("GET /coin HTTP/1.1\r\n\r\n");
    workers.turn_away(third.server_end);
    const std::string busy(busy_response());
    EXPECT_EQ(busy, "HTTP/1.1 503 Service Unavailable\r\nServer: Quorvane/0.1\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n");
    // The answer, then the end of the stream; the request was read, so the
    // connection is not reset (which can cost a browser the answer).
    EXPECT_EQ(third.receive_to_end(), std::make_pair(busy, 0));

    second.send_text("GET /coin HTTP/1.1\r\n\r\n");
    EXPECT_EQ(second.receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE); // the admitted are served
    shutdown(first.own_end, SHUT_WR); // the first browser leaves: its place is free
    bool admitted = false;
    for (int i = 0; i < 50 && !(admitted = workers.admit()); i++)
        workers.wait_for_a_close(std::chrono::milliseconds(100));
    EXPECT_TRUE(admitted);
}

TEST(WebWorkers, ABrowserTurnedAwayThatNeverClosesIsClosedAfterTheGrace)
{
    http_workers& workers = *new http_workers(0);
    ASSERT_EQ(workers.start(1), 1);
    browser stays;
    stays.send_text("GET /coin HTTP/1.1\r\n\r\n");
    const auto start = std::chrono::steady_clock::now();
    workers.turn_away(stays.server_end);
    stays.send_text("more"); // read too, while it lingers
    EXPECT_EQ(stays.receive_to_end(), std::make_pair(std::string(busy_response()), 0));
    workers.wait_for_a_close(3 * LINGER_GRACE);
    EXPECT_GE(std::chrono::steady_clock::now() - start, LINGER_GRACE);
    EXPECT_LT(send(stays.own_end, "x", 1, MSG_NOSIGNAL), 0); // the server's end is closed
}

TEST(WebWorkers, AConnectionAlsoHeldElsewhereIsForgottenWhenItIsDropped)
{
    // A match forks its bots while the web threads serve: for a moment the
    // child holds every descriptor, so a socket the worker closes stays open
    // there, and its epoll set would go on reporting it for a link long freed.
    http_workers& workers = *new http_workers(8);
    ASSERT_EQ(workers.start(1), 1);
    browser leaving, other;
    for (const browser* b : {&leaving, &other}) {
        ASSERT_TRUE(workers.admit());
        workers.adopt(b->server_end, sized_router);
    }
    const int held = dup(leaving.server_end);
    leaving.send_text("GET /coin HTTP/1.1\r\n\r\n");
    shutdown(leaving.own_end, SHUT_WR); // dropped after its answer
    EXPECT_EQ(leaving.receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE);
    for (int round = 0; round < 3; round++) {
        other.send_text("GET /coin HTTP/1.1\r\n\r\n");
        EXPECT_EQ(other.receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE) << round;
    }
    close(held);
}

uint32_t address_of(const char* dotted)
{
    in_addr a{};
    EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1);
    return a.s_addr;
}

TEST(WebWorkers, OneAddressHoldsAtMostItsShareAndAProxysRequestsCountByTheirOrigin)
{
    http_workers& workers = *new http_workers(8, 2);
    ASSERT_EQ(workers.start(1), 1);
    const uint32_t stranger = address_of("192.0.2.1"), proxy = address_of("127.0.0.1");
    browser first, second;
    for (const browser* b : {&first, &second}) {
        ASSERT_TRUE(workers.admit(stranger));
        workers.adopt(b->server_end, sized_router, stranger);
    }
    EXPECT_FALSE(workers.admit(stranger));          // its two places are taken
    EXPECT_TRUE(workers.admit(address_of("192.0.2.2"))); // another computer's are not
    // A forwarded address from an untrusted peer counts for nothing.
    first.send_text("GET /coin HTTP/1.1\r\nX-Forwarded-For: 198.51.100.9\r\n\r\n");
    EXPECT_EQ(first.receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE);

    // Through the proxy: three connections, places by the address each request names.
    browser via[3];
    for (const browser& b : via) {
        ASSERT_TRUE(workers.admit(proxy));
        workers.adopt(b.server_end, sized_router, proxy);
    }
    via[0].send_text("GET /coin HTTP/1.1\r\nX-Forwarded-For: 198.51.100.7\r\n\r\n");
    via[1].send_text("GET /coin HTTP/1.1\r\nX-Forwarded-For: 198.51.100.7, 10.0.0.1\r\n\r\n");
    for (int k : {0, 1})
        EXPECT_EQ(via[k].receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE) << k;
    via[2].send_text("GET /coin HTTP/1.1\r\nX-Forwarded-For: 198.51.100.7\r\n\r\n"); // a third for that origin
    EXPECT_EQ(via[2].receive_to_end(), std::make_pair(std::string(busy_response()), 0));
    // The same connection may carry another browser's request next.
    via[1].send_text("GET /coin HTTP/1.1\r\nX-Forwarded-For: 203.0.113.4\r\n\r\n");
    EXPECT_EQ(via[1].receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE);
    via[0].send_text("GET /coin HTTP/1.1\r\nX-Forwarded-For: 198.51.100.7\r\n\r\n");
    EXPECT_EQ(via[0].receive(std::strlen(SMALL_RESPONSE)), SMALL_RESPONSE);
}

} // namespace
