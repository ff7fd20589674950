// The HTTP server's request handling: cutting a request's head into lines,
// matching the method, the exact bytes of the response answer_next queues for
// each kind of request, and the requests it takes from a connection's buffer
// however the reads cut them: several at once, in pieces, with bodies, or
// too long for the buffer.
#include "web/http_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(WebHttpCut, LinesEndAtLineFeedsWithOrWithoutCarriageReturn)
{
    char bytes[] = "GET / HTTP/1.1\r\nHost: x\nConnection: close\r\nlast without end";
    request_lines cut = cut_request(bytes, static_cast<int>(std::strlen(bytes)));
    ASSERT_EQ(cut.count, 3);
    EXPECT_STREQ(cut.request_line, "GET / HTTP/1.1");
    EXPECT_STREQ(cut.host, "x");
    EXPECT_STREQ(cut.connection, "Connection: close");
}

TEST(WebHttpCut, CarriageReturnInTheFirstTwoBytesStays)
{
    char bytes[] = "\r\nGET\r\n";
    request_lines cut = cut_request(bytes, 7);
    ASSERT_EQ(cut.count, 2);
    EXPECT_STREQ(cut.request_line, "\r");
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
// remembers the request line, the Host and a POST's body.
std::string routed_line;
std::string routed_host;
std::string routed_body;
std::optional<document> test_router(const http_request& request)
{
    const char* request_line = request.line;
    routed_line = request_line;
    routed_host = request.host ? request.host : "(none)";
    if (request.post)
        routed_body = request.body;
    if (std::strstr(request_line, "/none"))
        return std::nullopt;
    if (std::strstr(request_line, "/big"))
        return owned_document(doc_kind::html, std::string(2500, 'b'));
    if (std::strstr(request_line, "/tagged"))
        return shared_document(doc_kind::json, std::make_shared<const std::string>("[3]"), "\"v1\"");
    return owned_document(doc_kind::json, "[1,2]");
}

// The bytes of a queued response, as they would leave.
std::string bytes_of(const http_output& out)
{
    return out.head + (out.body ? std::string(out.body->data()) : std::string());
}

// What a connection that sent `request` gets, fed to its buffer in pieces of
// `piece` bytes, each whole request answered as it completes: the responses'
// bytes, and how the last turn ended (waiting: the connection stays open).
struct exchange {
    http_turn last = http_turn::waiting;
    std::string reply;
};

exchange ask(const std::string& request, std::size_t piece = HTTP_REQUEST_MAX)
{
    http_request_buffer in;
    exchange e;
    for (std::size_t at = 0; at < request.size() && e.last != http_turn::refused &&
                             e.last != http_turn::answered_last;) {
        const std::size_t n = std::min({piece, request.size() - at, in.room()});
        std::memcpy(in.space(), request.data() + at, n);
        in.received(n);
        at += n;
        for (;;) {
            http_output out;
            e.last = answer_next(in, test_router, out, -1);
            e.reply += bytes_of(out);
            if (e.last != http_turn::answered)
                break;
        }
    }
    return e;
}

constexpr const char* JSON_HEAD_200 = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
constexpr const char* TAIL_200 = "Connection: Keep-Alive\r\nServer: Quorvane/0.1\r\n\r\n";
const std::string SHORT_200 = std::string(JSON_HEAD_200) + "Content-Length: 5\r\n" + TAIL_200 + "[1,2]";

TEST(WebHttpRequest, GetSendsHeadersAndBodyAndKeepsTheConnection)
{
    exchange e = ask("GET /turtle HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_EQ(e.last, http_turn::waiting);
    EXPECT_EQ(e.reply, SHORT_200);
    EXPECT_EQ(routed_line, "GET /turtle HTTP/1.1");
    EXPECT_EQ(routed_host, "a");
    ask("GET /turtle HTTP/1.1\r\n\r\n");
    EXPECT_EQ(routed_host, "(none)");
}

TEST(WebHttpRequest, HeadAndPostSendTheHeadersWithoutLengthOrBody)
{
    for (const char* request : {"HEAD /turtle HTTP/1.1\r\n\r\n", "POST /turtle HTTP/1.1\r\n\r\n"}) {
        exchange e = ask(request);
        EXPECT_EQ(e.last, http_turn::waiting) << request;
        EXPECT_EQ(e.reply, std::string(JSON_HEAD_200) + TAIL_200) << request;
    }
}

TEST(WebHttpRequest, LongBodyLeavesWholeThroughASocket)
{
    http_request_buffer in;
    const std::string request = "GET /big HTTP/1.1\r\n\r\n";
    std::memcpy(in.space(), request.data(), request.size());
    in.received(request.size());
    http_output out;
    ASSERT_EQ(answer_next(in, test_router, out, -1), http_turn::answered);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(send_output(pair[0], out));
    EXPECT_FALSE(out.pending()); // the socket pair's buffer holds it all
    close(pair[0]);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(pair[1], buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    close(pair[1]);
    EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2500\r\n" +
                         std::string(TAIL_200) + std::string(2500, 'b'));
}

TEST(WebHttpRequest, ConnectionCloseIsAnsweredThenClosed)
{
    exchange closing = ask("GET /turtle HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(closing.last, http_turn::answered_last);
    EXPECT_EQ(closing.reply, SHORT_200);

    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nconnection: close\r\n\r\n").last, http_turn::waiting);
    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nConnection: closed\r\n\r\n").last,
              http_turn::answered_last); // 17 characters decide
    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nConnection: close\r\nConnection: keep-alive\r\n\r\n").last,
              http_turn::waiting);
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
        {"GET /turtle HTTP/1.1\r\nIf-None-Match: *\r\n\r\n", SHORT_200},
    };
    for (const auto& c : cases) {
        exchange e = ask(c.request);
        EXPECT_EQ(e.last, http_turn::waiting) << c.request;
        EXPECT_EQ(e.reply, c.reply) << c.request;
    }
}

TEST(WebHttpRequest, NoDocumentGivesTheNotFoundResponse)
{
    exchange get = ask("GET /none HTTP/1.1\r\n\r\n");
    EXPECT_EQ(get.last, http_turn::waiting);
    EXPECT_EQ(get.reply, "HTTP/1.1 404 Not Found\r\nServer: Quorvane/0.1\r\n"
                         "Content-Type: text/html; charset=iso-8859-1\r\nContent-Length: 136\r\n\r\n"
                         "<html><head><title>404 Not Found</title></head><body><h2>404 Not Found</h2>"
                         "<h3>The document requested was not found.</h3></body></html>\n");
    exchange head = ask("HEAD /none HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.reply, "HTTP/1.1 404 Not Found\r\nServer: Quorvane/0.1\r\n\r\n");
}

TEST(WebHttpRequest, ARequestLineThatCannotBeServedIsRefusedAsSoonAsItEnds)
{
    routed_line.clear();
    for (const char* request : {"DELETE /turtle HTTP/1.1\r\n", "GE\r\n\r\n", "\n", "\r\nGET / HTTP/1.1\r\n\r\n"}) {
        exchange e = ask(request);
        EXPECT_EQ(e.last, http_turn::refused) << request;
        EXPECT_EQ(e.reply, "") << request;
    }
    EXPECT_EQ(routed_line, "");
    // A request line still to end waits for the rest.
    EXPECT_EQ(ask("GET /turtle HTTP/1.1").last, http_turn::waiting);
    EXPECT_EQ(ask("GET /turtle HTTP/1.1\r\nHost: a\r\n").reply, "");
}

TEST(WebHttpRequest, EveryRequestOfOneReadIsAnsweredInOrderHoweverTheReadsCutThem)
{
    const std::string two = "GET /a HTTP/1.1\r\n\r\nGET /tagged HTTP/1.1\nIf-None-Match: \"v1\"\n\nHEAD /none HTTP/1.1\r\n\r\n";
    const std::string answers = SHORT_200 +
                                "HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nCache-Control: no-cache\r\n" + TAIL_200 +
                                "HTTP/1.1 404 Not Found\r\nServer: Quorvane/0.1\r\n\r\n";
    for (std::size_t piece : {two.size(), std::size_t{1}, std::size_t{7}, std::size_t{20}}) {
        exchange e = ask(two, piece);
        EXPECT_EQ(e.last, http_turn::waiting) << piece;
        EXPECT_EQ(e.reply, answers) << piece;
    }
}

TEST(WebHttpRequest, ABodyReachesTheRouterAndTheNextRequestStartsAfterIt)
{
    routed_body.clear();
    const std::string posted = "POST /turtle HTTP/1.1\r\nContent-Length: 11\r\n\r\nGET /x\r\n\r\n!";
    for (std::size_t piece : {posted.size(), std::size_t{1}, std::size_t{5}}) {
        exchange e = ask(posted + "GET /turtle HTTP/1.1\r\n\r\n", piece);
        EXPECT_EQ(e.reply, std::string(JSON_HEAD_200) + TAIL_200 + SHORT_200) << piece;
        EXPECT_EQ(routed_body, "GET /x\r\n\r\n!") << piece;
        EXPECT_EQ(routed_line, "GET /turtle HTTP/1.1") << piece;
    }
    // A body larger than the buffer: the router has what fits, the rest is passed over.
    const std::string big = "POST /turtle HTTP/1.1\r\nContent-length: 20000\r\n\r\n";
    exchange e = ask(big + std::string(20000, 'x') + "GET /turtle HTTP/1.1\r\n\r\n", 1000);
    EXPECT_EQ(e.reply, std::string(JSON_HEAD_200) + TAIL_200 + SHORT_200);
    EXPECT_EQ(routed_body, std::string(HTTP_REQUEST_MAX - big.size(), 'x'));
}

TEST(WebHttpRequest, ABodyWhoseEndCannotBeToldIsTheLastRequest)
{
    for (const char* request : {"POST /turtle HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n",
                                "POST /turtle HTTP/1.1\r\nContent-Length: 1e3\r\n\r\nGET / HTTP/1.1\r\n\r\n",
                                "POST /turtle HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n"}) {
        exchange e = ask(request);
        EXPECT_EQ(e.last, http_turn::answered_last) << request;
        EXPECT_EQ(e.reply, std::string(JSON_HEAD_200) + TAIL_200) << request;
    }
}

TEST(WebHttpRequest, ARequestLineOrHeadsPastTheBufferGet414Or431)
{
    const std::string tail = "Server: Quorvane/0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    exchange line = ask("GET /" + std::string(HTTP_REQUEST_MAX, 'a') + " HTTP/1.1\r\n\r\n", 2048);
    EXPECT_EQ(line.last, http_turn::answered_last);
    EXPECT_EQ(line.reply, "HTTP/1.1 414 URI Too Long\r\n" + tail);
    exchange head = ask("GET / HTTP/1.1\r\nCookie: " + std::string(HTTP_REQUEST_MAX, 'c') + "\r\n\r\n", 2048);
    EXPECT_EQ(head.last, http_turn::answered_last);
    EXPECT_EQ(head.reply, "HTTP/1.1 431 Request Header Fields Too Large\r\n" + tail);
    // A URL of a few kilobytes, and a head just as long as the buffer, are served.
    const std::string long_url = "GET /" + std::string(4000, 'u') + " HTTP/1.1\r\n\r\n";
    EXPECT_EQ(ask(long_url, 2048).reply, SHORT_200);
    const std::string filler = "GET / HTTP/1.1\r\nX: \r\n\r\n";
    const std::string full = "GET / HTTP/1.1\r\nX: " + std::string(HTTP_REQUEST_MAX - filler.size(), 'x') + "\r\n\r\n";
    ASSERT_EQ(full.size(), HTTP_REQUEST_MAX);
    EXPECT_EQ(ask(full, 2048).reply, SHORT_200);
}

} // namespace
