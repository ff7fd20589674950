// The HTTP server's request handling: cutting a read into lines, matching the
// method, and the exact bytes of the response handle_request queues for each
// kind of request, sent over a real socket pair.
#include "web/http_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <cstring>
#include <string>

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

TEST(WebHttpCut, HostValueInAnyCaseTheLastCounts)
{
    char bytes[] = "GET / x\r\nHOST:  a:1\r\nHost:\tb\r\nHostile: c\r\n\r\n";
    EXPECT_STREQ(cut_request(bytes, static_cast<int>(std::strlen(bytes))).host, "b");
    char none[] = "GET / x\r\nX-Host: a\r\n\r\n";
    EXPECT_EQ(cut_request(none, static_cast<int>(std::strlen(none))).host, nullptr);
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
// "/tagged" with a tagged one and everything else with a short JSON text, and
// remembers the request line and the Host.
std::string routed_line;
std::string routed_host;
std::optional<document> test_router(const http_request& request)
{
    const char* request_line = request.line;
    routed_line = request_line;
    routed_host = request.host ? request.host : "(none)";
    if (std::strstr(request_line, "/none"))
        return std::nullopt;
    if (std::strstr(request_line, "/big"))
        return owned_document(doc_kind::html, std::string(2500, 'b'));
    if (std::strstr(request_line, "/tagged"))
        return shared_document(doc_kind::json, std::make_shared<const std::string>("[3]"), "\"v1\"");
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

// Reads one request from `sock` and sends its whole response.
int answer(int sock)
{
    http_output out;
    int result = handle_request(sock, test_router, out);
    EXPECT_TRUE(send_output(sock, out));
    EXPECT_FALSE(out.pending()); // the socket pair's buffer holds every response here
    return result;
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
    e.result = answer(pair[0]);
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
    EXPECT_EQ(routed_host, "a");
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

TEST(WebHttpRequest, TaggedDocumentIsRevalidatedWithNotModified)
{
    const std::string validator = "ETag: \"v1\"\r\nCache-Control: no-cache\r\n";
    const std::string full = std::string(JSON_HEAD_200) + "Content-Length: 3\r\n" + validator + TAIL_200 + "[3]";
    const std::string not_modified = "HTTP/1.1 304 Not Modified\r\n" + validator + TAIL_200;
    struct {
        const char* request;
        std::string reply;
    } cases[] = {
        {"GET /tagged HTTP/1.1\r\n\r\n", full},
        {"GET /tagged HTTP/1.1\r\nIf-None-Match: \"v1\"\r\n\r\n", not_modified},
        {"GET /tagged HTTP/1.1\r\nif-none-match:\"v0\", W/\"v1\"\r\n\r\n", not_modified},
        {"GET /tagged HTTP/1.1\r\nIf-None-Match: *\r\n\r\n", not_modified},
        {"GET /tagged HTTP/1.1\r\nIf-None-Match: \"v2\"\r\n\r\n", full},
        {"GET /tagged HTTP/1.1\r\nIf-None-Match: v1\r\n\r\n", full}, // a tag has its quotes
        {"HEAD /tagged HTTP/1.1\r\nIf-None-Match: \"v1\"\r\n\r\n", not_modified},
        {"POST /tagged HTTP/1.1\r\nIf-None-Match: \"v1\"\r\n\r\n", std::string(JSON_HEAD_200) + validator + TAIL_200},
        // A document without a tag is never "not modified".
        {"GET /turtle HTTP/1.1\r\nIf-None-Match: *\r\n\r\n",
         std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]"},
    };
    for (const auto& c : cases) {
        exchange e = ask(c.request);
        EXPECT_EQ(e.result, 1) << c.request;
        EXPECT_EQ(e.reply, c.reply) << c.request;
    }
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
    EXPECT_EQ(answer(pair[0]), 0);
    close(pair[0]);
}

TEST(WebHttpRequest, RequestLongerThanOneReadIsAnsweredThenItsRestRefused)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string request = "GET /turtle HTTP/1.1\r\nCookie: " + std::string(3000, 'c') + "\r\n\r\n";
    ASSERT_EQ(send(pair[1], request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    EXPECT_EQ(answer(pair[0]), 1);
    EXPECT_EQ(answer(pair[0]), -1); // the rest of the cookie is no request line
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

} // namespace
