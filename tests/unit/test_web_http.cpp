// The HTTP server's request handling: cutting a read into lines, matching the
// method, and the exact bytes handle_request sends back over a real socket
// pair for each kind of request.
#include "web/http_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(WebHttpCut, LinesEndAtLineFeedsWithOrWithoutCarriageReturn)
{
    char bytes[] = "GET / HTTP/1.1\r\nHost: x\nConnection: close\r\nlast without end";
    request_lines cut = cut_request(bytes, static_cast<int>(std::strlen(bytes)));
    ASSERT_EQ(cut.count, 3);
    EXPECT_STREQ(cut.lines[0], "GET / HTTP/1.1");
    EXPECT_STREQ(cut.lines[1], "Host: x");
    EXPECT_STREQ(cut.lines[2], "Connection: close");
    EXPECT_STREQ(cut.connection, "Connection: close");
}

TEST(WebHttpCut, CarriageReturnInTheFirstTwoBytesStays)
{
    char bytes[] = "\r\nGET\r\n";
    request_lines cut = cut_request(bytes, 7);
    ASSERT_EQ(cut.count, 2);
    EXPECT_STREQ(cut.lines[0], "\r");
    EXPECT_STREQ(cut.lines[1], "GET");
}

TEST(WebHttpCut, LastConnectionLineCountsAndCaseMatters)
{
    char bytes[] = "GET / x\nConnection: close\nconnection: keep\nConnection: keep-alive\nX: 1\n";
    request_lines cut = cut_request(bytes, static_cast<int>(std::strlen(bytes)));
    EXPECT_EQ(cut.count, 5);
    EXPECT_STREQ(cut.connection, "Connection: keep-alive");

    char first_only[] = "Connection: close\n";
    EXPECT_EQ(cut_request(first_only, 18).connection, nullptr); // the request line is no header
}

TEST(WebHttpCut, HostAndIfNoneMatchValuesInAnyCase)
{
    char bytes[] = "GET / x\r\nHOST:  a:1\r\nif-none-match:\t\"v1\"\r\nHost: b\r\nHostile: c\r\n\r\n";
    request_lines cut = cut_request(bytes, static_cast<int>(std::strlen(bytes)));
    EXPECT_STREQ(cut.host, "b"); // the last one counts
    EXPECT_STREQ(cut.if_none_match, "\"v1\"");

    char none[] = "GET / x\r\nX-Host: a\r\n\r\n";
    cut = cut_request(none, static_cast<int>(std::strlen(none)));
    EXPECT_EQ(cut.host, nullptr);
    EXPECT_EQ(cut.if_none_match, nullptr);
}

TEST(WebHttpEtag, IfNoneMatchNamesTheTag)
{
    struct {
        const char* header;
        bool matches;
    } cases[] = {
        {"\"v1\"", true},       {"W/\"v1\"", true},      {" \"v1\" ", true},   {"\"a\", \"v1\"", true},
        {"\"a\",W/\"v1\",\"b\"", true}, {"*", true},   {"\"v2\"", false},    {"v1", false},
        {"\"v1", false},         {"", false},             {"\"a\", \"b\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(etag_matches(c.header, "\"v1\""), c.matches) << c.header;
    EXPECT_FALSE(etag_matches(nullptr, "\"v1\""));
    EXPECT_FALSE(etag_matches("*", "")); // a document without a tag is always sent
}

TEST(WebHttpCut, EveryLineOfAFullReadCounts)
{
    std::string request = "GET / x\n" + std::string(HTTP_RECEIVE_SIZE - 8 - 20, '\n') + "Connection: close\r\n\n";
    ASSERT_EQ(request.size(), static_cast<std::size_t>(HTTP_RECEIVE_SIZE));
    request_lines cut = cut_request(request.data(), HTTP_RECEIVE_SIZE);
    EXPECT_EQ(cut.count, HTTP_RECEIVE_SIZE - 8 - 20 + 3);
    EXPECT_STREQ(cut.connection, "Connection: close");
}

TEST(WebHttpCut, NoLineFeedGivesNoLine)
{
    char bytes[] = "GET / HTTP/1.1";
    EXPECT_EQ(cut_request(bytes, 14).count, 0);
}

TEST(WebHttpMethod, FirstLettersWithoutCase)
{
    struct {
        const char* line;
        http_method method;
    } cases[] = {
        {"GET / HTTP/1.1", http_method::get},   {"get /", http_method::get},
        {"GETX /", http_method::get},           {"HEAD / HTTP/1.1", http_method::head},
        {"hEaD", http_method::head},            {"POST /turtle", http_method::post},
        {"post", http_method::post},            {"HEA /", http_method::none},
        {"DELETE / HTTP/1.1", http_method::none}, {"PUT /", http_method::none},
        {"GE", http_method::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(request_method(c.line), c.method) << c.line;
}

// A router that answers "/big" with a long text, "/none" with no document,
// "/tagged" with a document that has an entity tag and everything else with a
// short JSON text, and remembers the request line and Host.
std::string routed_line;
std::string routed_host;
std::optional<document> test_router(const http_request& request)
{
    const char* request_line = request.line;
    routed_line = request_line;
    routed_host = request.host ? request.host : "(none)";
    if (std::strstr(request_line, "/none"))
        return std::nullopt;
    if (std::strstr(request_line, "/tagged")) {
        document d = owned_document(doc_kind::png, "pic");
        d.etag = "\"v7\"";
        return d;
    }
    if (std::strstr(request_line, "/big"))
        return owned_document(doc_kind::html, std::string(2500, 'b'));
    return owned_document(doc_kind::json, "[1,2]");
}

// Everything left to read on a socket whose peer has closed.
std::string drain(int sock)
{
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(sock, buffer, sizeof buffer, 0)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// One request over a socket pair: what handle_request returned and sent.
struct exchange {
    int result;
    std::string reply;
};

exchange ask(const std::string& request)
{
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(send(pair[1], request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    exchange e;
    e.result = handle_request(pair[0], test_router);
    close(pair[0]);
    e.reply = drain(pair[1]);
    close(pair[1]);
    return e;
}

constexpr const char* JSON_HEAD_200 = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
constexpr const char* TAIL_200 = "Connection: Keep-Alive\r\nServer: Quorvane/0.1\r\n\r\n";

TEST(WebHttpRequest, GetSendsHeadersAndBodyAndKeepsTheConnection)
{
    exchange e = ask("GET /turtle HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(e.reply, std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]");
    EXPECT_EQ(routed_line, "GET /turtle HTTP/1.1");
}

TEST(WebHttpRequest, TaggedDocumentIsRevalidatedWith304)
{
    const std::string validator = "ETag: \"v7\"\r\nCache-Control: no-cache\r\n";
    const std::string head_200 = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
    EXPECT_EQ(ask("GET /tagged HTTP/1.1\r\nHost: h:1\r\n\r\n").reply,
              head_200 + "Content-Length: 3\r\n" + validator + TAIL_200 + "pic");
    EXPECT_EQ(routed_host, "h:1");
    const std::string not_modified = "HTTP/1.1 304 Not Modified\r\n" + validator + TAIL_200;
    for (const char* method : {"GET", "HEAD"}) {
        exchange e = ask(std::string(method) + " /tagged HTTP/1.1\r\nIf-None-Match: \"v7\"\r\n\r\n");
        EXPECT_EQ(e.reply, not_modified) << method;
        EXPECT_EQ(e.result, 1) << method;
    }
    EXPECT_EQ(ask("GET /tagged HTTP/1.1\r\nIf-None-Match: \"v6\"\r\n\r\n").reply,
              head_200 + "Content-Length: 3\r\n" + validator + TAIL_200 + "pic");
    EXPECT_EQ(ask("POST /tagged HTTP/1.1\r\nIf-None-Match: \"v7\"\r\n\r\n").reply, head_200 + validator + TAIL_200);
    // A document without a tag never gets 304.
    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nIf-None-Match: *\r\n\r\n").reply,
              std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]");
    ask("GET /turtle HTTP/1.1\r\n\r\n");
    EXPECT_EQ(routed_host, "(none)");
}

TEST(WebHttpRequest, HeadAndPostSendTheHeadersWithoutLengthOrBody)
{
    for (const char* request : {"HEAD /turtle HTTP/1.1\r\n\r\n", "POST /turtle HTTP/1.1\r\n\r\n"}) {
        exchange e = ask(request);
        EXPECT_EQ(e.result, 1) << request;
        EXPECT_EQ(e.reply, std::string(JSON_HEAD_200) + TAIL_200) << request;
    }
}

TEST(WebHttpRequest, LongBodyArrivesWhole)
{
    exchange e = ask("GET /big HTTP/1.1\r\n\r\n");
    EXPECT_EQ(e.reply, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2500\r\n" + std::string(TAIL_200) +
                           std::string(2500, 'b'));
}

TEST(WebHttpRequest, ConnectionCloseIsAnsweredThenClosed)
{
    exchange closing = ask("GET /turtle HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(closing.result, -1);
    EXPECT_EQ(closing.reply, std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]");

    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nconnection: close\r\n\r\n").result, 1);
    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nConnection: closed\r\n\r\n").result, -1); // 17 characters decide
    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nConnection: close\r\nConnection: keep-alive\r\n\r\n").result, 1);
}

TEST(WebHttpRequest, NoDocumentGivesTheNotFoundResponse)
{
    exchange get = ask("GET /none HTTP/1.1\r\n\r\n");
    EXPECT_EQ(get.result, 1);
    EXPECT_EQ(get.reply, "HTTP/1.1 404 Not Found\r\nServer: Quorvane/0.1\r\n"
                         "Content-Type: text/html; charset=iso-8859-1\r\nContent-Length: 136\r\n\r\n"
                         "<html><head><title>404 Not Found</title></head><body><h2>404 Not Found</h2>"
                         "<h3>The document requested was not found.</h3></body></html>\n");
    exchange head = ask("HEAD /none HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.reply, "HTTP/1.1 404 Not Found\r\nServer: Quorvane/0.1\r\n\r\n");
}

TEST(WebHttpRequest, RefusedRequestsGetNoResponse)
{
    routed_line.clear();
    for (const char* request : {"DELETE /turtle HTTP/1.1\r\n\r\n", "GE\r\n\r\n", "GET /turtle HTTP/1.1", "\n"}) {
        exchange e = ask(request);
        EXPECT_EQ(e.result, -1) << request;
        EXPECT_EQ(e.reply, "") << request;
    }
    EXPECT_EQ(routed_line, "");
}

TEST(WebHttpRequest, ClosedPeerEndsTheConnection)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    close(pair[1]);
    EXPECT_EQ(handle_request(pair[0], test_router), 0);
    close(pair[0]);
}

TEST(WebHttpRequest, RequestLongerThanOneReadIsAnsweredThenItsRestRefused)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string request = "GET /turtle HTTP/1.1\r\nCookie: " + std::string(3000, 'c') + "\r\n\r\n";
    ASSERT_EQ(send(pair[1], request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(handle_request(pair[0], test_router), 1);
    EXPECT_EQ(handle_request(pair[0], test_router), -1); // the rest of the cookie is no request line
    close(pair[0]);
    std::string reply = drain(pair[1]);
    close(pair[1]);
    EXPECT_EQ(reply, std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]");
}

TEST(WebHttpRequest, OnlyTheFirstOfTwoRequestsInOneReadIsAnswered)
{
    exchange e = ask("GET /a HTTP/1.1\r\n\r\nGET /big HTTP/1.1\r\n\r\n");
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(e.reply, std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]");
}

TEST(WebHttpConnection, SocketNumberPastTheSelectLimitIsServed)
{
    // Many open connections give a new one a number no fd_set can hold.
    const int high = 4 * FD_SETSIZE;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur <= static_cast<rlim_t>(high)) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, high + 1);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur <= static_cast<rlim_t>(high))
        GTEST_SKIP() << "descriptors are limited to " << limit.rlim_cur;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(dup2(pair[0], high), high);
    close(pair[0]);
    const std::string request = "GET /turtle HTTP/1.1\r\n\r\n";
    ASSERT_EQ(send(pair[1], request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    shutdown(pair[1], SHUT_WR); // after the answer, the end of the stream closes the connection
    http_connection(high, test_router);
    EXPECT_EQ(drain(pair[1]), std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]");
    close(pair[1]);
    EXPECT_EQ(fcntl(high, F_GETFD), -1); // the connection closed its socket
}

} // namespace
