// The HTTP/1.1 server that browsers talk to: a listener thread `httpd` that
// accepts connections and one `http_connection` thread per connection that
// answers requests until the browser has been idle for 5 seconds. The server
// only reads the world: each request goes through a router (web/routing.h for
// the viewer's port, web/script_server.h for the script port) that builds the
// document under the world lock; the sends happen after the lock is released.
#pragma once

#include "web/document.h"

#include <array>

constexpr int HTTP_RECEIVE_SIZE = 2048;  // one read per request
constexpr int HTTP_LINE_SIZE = 1024;     // one formatted header line
constexpr int HTTP_BODY_PIECE = 1024;    // bodies are sent in pieces of this size
constexpr int HTTP_IDLE_SECONDS = 5;     // an idle connection is closed after this
constexpr int HTTP_BACKLOG = 128;    // room for a burst of browsers (LISTEN_BACKLOG)
constexpr int HTTP_MAX_LINES = HTTP_RECEIVE_SIZE; // a line is at least its line feed
constexpr const char* SERVER_NAME = "Quorvane";
constexpr const char* SERVER_VERSION = "0.1";

enum class http_method { none, get, head, post };

// One read cut into lines: `lines[0]` is the request line (when `count` > 0);
// `connection` is the last header line beginning with "Connection:", or null.
struct request_lines {
    std::array<const char*, HTTP_MAX_LINES> lines{};
    int count = 0;
    const char* connection = nullptr;
};

// Cuts `bytes` (length `n`) in place at every line feed, dropping a carriage
// return before it; a last line without a line feed is not counted.
request_lines cut_request(char* bytes, int n);

// The method a request line begins with, letters compared without case.
http_method request_method(const char* request_line);

// Reads one request from the socket and answers it. Greater than 0: keep the
// connection open; 0 or less: close it.
int handle_request(int sock, router route);

// Connection thread: answers requests on `sock` until it is idle, closed or
// refused, then shuts it down and closes it.
void http_connection(int sock, router route);

// Listener thread on `port`: binds, listens and starts one connection thread
// per accepted browser, each answering through `route`. When the port cannot
// be opened and `essential` is set, `comm_error` tells the operator.
void httpd(int port, router route, bool essential);
