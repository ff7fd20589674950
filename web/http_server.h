// HTTP/1.1 as the web server speaks it: each whole request that a
// connection has sent (web/http_request_buffer.h) is cut into lines, answered
// by a router (web/routing.h for the viewer's port, web/script_server.h for
// the script port) that builds the document under the world lock, and queued
// as the bytes of one response; requests that came together are answered in
// order. Nothing here waits for a browser: the connections are served by
// web/http_workers.h and accepted by web/http_listener.h.
#pragma once

#include "web/document.h"
#include "web/http_request_buffer.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

constexpr int HTTP_RECEIVE_SIZE = 2048;  // what a connection turned away is read by
constexpr int HTTP_LINE_SIZE = 1024;     // one formatted header line
constexpr int HTTP_IDLE_SECONDS = 5;     // an idle connection, or one that takes no bytes, is closed after this
constexpr const char* SERVER_NAME = "Quorvane";
constexpr const char* SERVER_VERSION = QUORVANE_SERIES; // major.minor of the version, as it always was

enum class http_method { none, get, head, post };

// One request's head cut into lines: `request_line` is its first line (null
// when it has none) and `count` the number of lines; `connection` is the last
// header line beginning with "Connection:", or null; `host`, `if_none_match`,
// `authorization`, `forwarded_for`, `forwarded_prefix`, `content_length` and
// `transfer_encoding` are the values of the last Host, If-None-Match,
// Authorization, X-Forwarded-For, X-Forwarded-Prefix, Content-Length and
// Transfer-Encoding headers (names in any case), or null.
struct request_lines {
    const char* request_line = nullptr;
    int count = 0;
    const char* connection = nullptr;
    const char* host = nullptr;
    const char* if_none_match = nullptr;
    const char* authorization = nullptr;
    const char* forwarded_for = nullptr;
    const char* forwarded_prefix = nullptr;
    const char* content_length = nullptr;
    const char* transfer_encoding = nullptr;
};

// Cuts `bytes` (length `n`) in place at every line feed, dropping a carriage
// return before it; a last line without a line feed is not counted.
request_lines cut_request(char* bytes, int n);

// The method a request line begins with, letters compared without case.
http_method request_method(const char* request_line);

// What is left to send of one response: its head, then the body of its
// document (for a GET).
struct http_output {
    std::string head;
    std::optional<document> body;
    std::size_t sent = 0; // bytes of head and body already sent

    bool pending() const { return sent < head.size() + (body ? body->data().size() : 0); }
};

// What answering the front of a connection's input came to: no whole
// request there yet; a response queued, after which the connection stays
// open, or is closed (Connection: close, a request too long for the buffer,
// a body whose end cannot be told); or a request refused without a response
// (a request line of fewer than 3 characters, or not GET, HEAD or POST),
// after which the connection is closed at once.
enum class http_turn { waiting, answered, answered_last, refused };

// Asked before a request is answered, with the X-Forwarded-For value it
// carries (or null); false answers it with 503 and ends the connection.
using origin_admission = std::function<bool(const char* forwarded_for)>;

// Answers the first request that `in` holds whole, queuing its response in
// `out` (which holds none), and passes over it and its body. `sock` is the
// connection's, for a router that asks who its peer is; `admit`, if given,
// decides whether the request's origin may have it answered.
http_turn answer_next(http_request_buffer& in, router route, http_output& out, int sock,
                      const origin_admission& admit = {});

// Sends what the socket takes of `out` without waiting; false when the send
// fails (the peer is gone).
bool send_output(int sock, http_output& out);

// The whole response for a browser that finds every place taken:
// 503 Service Unavailable, and the connection is closed after it.
std::string_view busy_response();
// The same for a request line, or a head, longer than HTTP_REQUEST_MAX:
// 414 URI Too Long, 431 Request Header Fields Too Large.
std::string_view too_long_response(http_request_buffer::front what);
