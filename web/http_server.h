// HTTP/1.1 as the web server speaks it: one read is one request, cut into
// lines, answered by a router (web/routing.h for the viewer's port,
// web/script_server.h for the script port) that builds the document under the
// world lock, and queued as the bytes of one response. Nothing here waits for
// a browser: the connections are served by web/http_workers.h and accepted by
// web/http_listener.h.
#pragma once

#include "core/fixed_table.h"
#include "web/document.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr int HTTP_RECEIVE_SIZE = 2048;  // one read per request
constexpr int HTTP_LINE_SIZE = 1024;     // one formatted header line
constexpr int HTTP_IDLE_SECONDS = 5;     // an idle connection, or one that takes no bytes, is closed after this
constexpr int HTTP_MAX_LINES = HTTP_RECEIVE_SIZE; // a line is at least its line feed
constexpr const char* SERVER_NAME = "Quorvane";
constexpr const char* SERVER_VERSION = QUORVANE_SERIES; // major.minor of the version, as it always was

enum class http_method { none, get, head, post };

// One read cut into lines: `lines[0]` is the request line (when `count` > 0);
// `connection` is the last header line beginning with "Connection:", or null;
// `host` and `if_none_match` are the values of the last Host and
// If-None-Match lines (names in any case), or null; `authorization`,
// `forwarded_for`, `forwarded_prefix` and `content_length` those of the last
// Authorization, X-Forwarded-For, X-Forwarded-Prefix and Content-Length
// headers before `body`, the offset of what follows the first empty line
// (-1 when the read holds none).
struct request_lines {
    fixed_table<const char*, HTTP_MAX_LINES> lines{};
    int count = 0;
    const char* connection = nullptr;
    const char* host = nullptr;
    const char* if_none_match = nullptr;
    const char* authorization = nullptr;
    const char* forwarded_for = nullptr;
    const char* forwarded_prefix = nullptr;
    const char* content_length = nullptr;
    int body = -1;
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

// Reads one request from the socket and queues its response in `out`.
// Greater than 0: keep the connection open; 0 or less: close it once `out`
// is sent (0 and -1 without a response when the peer closed, the read
// failed or the request was refused).
int handle_request(int sock, router route, http_output& out);

// Sends what the socket takes of `out` without waiting; false when the send
// fails (the peer is gone).
bool send_output(int sock, http_output& out);

// The whole response for a browser that finds every place taken:
// 503 Service Unavailable, and the connection is closed after it.
std::string_view busy_response();
