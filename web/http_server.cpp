// The HTTP server: listener, connection threads, request cutting and the two
// responses (200 with the document, 404 when none could be built). Nothing a
// browser sends changes the world; the router builds each document under the
// world lock and this file sends it after the lock is released. One peer can
// never stop the listener: an accept that fails for that peer, or for want of
// a descriptor or a thread, costs that connection only.
#include "web/http_server.h"

#include "core/log.h"
#include "core/tcp_listener.h"
#include "core/world.h"
#include "web/text_nocase.h"
#include "web/viewer_page.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

namespace {

constexpr const char* CONNECTION_HEADER = "Connection:";
constexpr const char* CONNECTION_CLOSE = "Connection: close";
constexpr std::chrono::milliseconds ACCEPT_PAUSE{100}; // out of descriptors: let some close

// Holds back partial packets while set (not on sockets other than TCP, where
// it fails harmlessly).
void set_cork(int sock, int on)
{
    setsockopt(sock, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

// Sends all of `bytes`; false when the peer is gone or the send fails.
bool send_bytes(int sock, const char* bytes, std::size_t n)
{
    while (n > 0) {
        ssize_t sent = send(sock, bytes, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Formats one header line into the line buffer and sends it.
bool send_line(int sock, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool send_line(int sock, const char* format, ...)
{
    char line[HTTP_LINE_SIZE];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return false;
    return send_bytes(sock, line, std::strlen(line));
}

bool send_not_found(int sock, http_method method)
{
    if (!send_line(sock, "HTTP/1.1 404 Not Found\r\n") ||
        !send_line(sock, "Server: %s/%s\r\n", SERVER_NAME, SERVER_VERSION))
        return false;
    if (method != http_method::get)
        return send_line(sock, "\r\n");
    std::string_view page = not_found_page();
    return send_line(sock, "Content-Type: text/html; charset=iso-8859-1\r\n") &&
           send_line(sock, "Content-Length: %d\r\n", static_cast<int>(page.size())) &&
           send_line(sock, "\r\n") && send_bytes(sock, page.data(), page.size());
}

bool send_document(int sock, http_method method, const document& doc)
{
    bool get = method == http_method::get;
    if (!send_line(sock, "HTTP/1.1 200 OK\r\n") ||
        !send_line(sock, "Content-Type: %s\r\n", content_type(doc.kind)) ||
        (get && !send_line(sock, "Content-Length: %d\r\n", doc.length())) ||
        !send_line(sock, "Connection: Keep-Alive\r\n") ||
        !send_line(sock, "Server: %s/%s\r\n", SERVER_NAME, SERVER_VERSION) ||
        !send_line(sock, "\r\n"))
        return false;
    if (!get)
        return true;
    std::string_view body = doc.data();
    for (std::size_t at = 0; at < body.size(); at += HTTP_BODY_PIECE) {
        std::size_t n = std::min<std::size_t>(HTTP_BODY_PIECE, body.size() - at);
        if (!send_bytes(sock, body.data() + at, n))
            return false;
    }
    return true;
}

// Waits until the socket is readable; false on time-out or failure. poll,
// not select: with many browsers connected a socket's number can pass
// FD_SETSIZE, which an fd_set cannot hold.
bool wait_readable(int sock)
{
    for (;;) {
        pollfd readable{sock, POLLIN, 0};
        int n = poll(&readable, 1, HTTP_IDLE_SECONDS * 1000);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

// Accept failures that belong to one connection, not to the listener: the
// listener goes on after them.
bool accept_error_is_passing(int error)
{
    switch (error) {
    case EINTR: case ECONNABORTED: case EPROTO: case ENETDOWN: case ENOPROTOOPT:
    case EHOSTDOWN: case ENONET: case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH:
    case EAGAIN: case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM: case EPERM:
        return true;
    default:
        return false;
    }
}

void start_connection_thread(int sock, router route)
{
    try {
        std::thread(http_connection, sock, route).detach();
    } catch (const std::exception&) { // no thread (system_error) or no memory for one (bad_alloc)
        log_line("httpd(): cannot start a connection thread\n");
        close(sock);
    }
}

} // namespace

request_lines cut_request(char* bytes, int n)
{
    request_lines cut;
    int start = 0;
    for (int i = 0; i < n && cut.count < HTTP_MAX_LINES; i++) {
        if (bytes[i] != '\n')
            continue;
        bytes[i] = '\0';
        if (i > 1 && bytes[i - 1] == '\r')
            bytes[i - 1] = '\0';
        const char* line = bytes + start;
        if (cut.count > 0 && std::strncmp(line, CONNECTION_HEADER, std::strlen(CONNECTION_HEADER)) == 0)
            cut.connection = line;
        cut.lines[cut.count++] = line;
        start = i + 1;
    }
    return cut;
}

http_method request_method(const char* request_line)
{
    if (prefix_equal_nocase(request_line, "GET", 3))
        return http_method::get;
    if (prefix_equal_nocase(request_line, "HEAD", 4))
        return http_method::head;
    if (prefix_equal_nocase(request_line, "POST", 4))
        return http_method::post;
    return http_method::none;
}

int handle_request(int sock, router route)
{
    char bytes[HTTP_RECEIVE_SIZE + 1];
    ssize_t n = recv(sock, bytes, HTTP_RECEIVE_SIZE, 0);
    if (n <= 0)
        return static_cast<int>(n);
    bytes[n] = '\0';
    request_lines cut = cut_request(bytes, static_cast<int>(n));
    if (cut.count == 0)
        return -1;
    int result = 1;
    if (cut.connection && std::strncmp(cut.connection, CONNECTION_CLOSE, std::strlen(CONNECTION_CLOSE)) == 0)
        result = -1;
    const char* request_line = cut.lines[0];
    if (std::strlen(request_line) < 3)
        return -1;
    http_method method = request_method(request_line);
    if (method == http_method::none)
        return -1;
    std::optional<document> doc = route(request_line);
    // The response leaves in many small sends. Corked, they go out together
    // when it is complete; uncorked, each small one after the first waited
    // for the browser's delayed acknowledgement, some 40 ms per request.
    set_cork(sock, 1);
    bool sent = doc ? send_document(sock, method, *doc) : send_not_found(sock, method);
    set_cork(sock, 0);
    if (!sent) {
        log_line("error sending data to client\n");
        return -1;
    }
    return result;
}

void http_connection(int sock, router route)
{
    // A browser that stops reading gets the same patience as an idle one: the
    // send fails after it and the connection closes.
    timeval patience{HTTP_IDLE_SECONDS, 0};
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    while (wait_readable(sock) && handle_request(sock, route) > 0) {
    }
    shutdown(sock, SHUT_RDWR);
    if (close(sock) != 0)
        log_line("error closing client socket\n");
}

void httpd(int port, router route, bool essential)
{
    listen_failure failed;
    int listener = tcp_listener_open(port, HTTP_BACKLOG, failed);
    if (failed == listen_failure::socket) {
        log_line("cannot create socket\n");
        listening_failed(false);
        return;
    }
    if (failed != listen_failure::none) {
        if (failed == listen_failure::bind)
            log_line("httpd(): cannot bind to port %d\n", port);
        else
            log_line("httpd(): cannot listen to port %d\n", port);
        listening_failed(essential);
        return;
    }
    log_line("httpd: listening for connections on port %d...\n", port);
    for (;;) {
        sockaddr_in peer{};
        socklen_t peer_size = sizeof peer;
        int sock = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC);
        if (sock < 0) {
            int error = errno;
            if (error == EINTR)
                continue;
            log_line("cannot accept connection\n");
            if (!accept_error_is_passing(error))
                return;
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
                std::this_thread::sleep_for(ACCEPT_PAUSE);
            continue;
        }
        char dotted[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
        if (web_private_mode && ntohl(peer.sin_addr.s_addr) != INADDR_LOOPBACK) {
            log_line("accept_connection(): reject connection from %s %d\n", dotted, ntohs(peer.sin_port));
            close(sock);
            continue;
        }
        log_line("http connected from %s %d\n", dotted, sock);
        start_connection_thread(sock, route);
    }
}
