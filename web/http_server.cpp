// Requests and responses: cutting a request's head into lines, the method,
// and the bytes of the 200, 304 and 404 responses, queued whole so that a
// browser that reads slowly costs only its own connection's patience.
#include "web/http_server.h"

#include "core/text_nocase.h"
#include "web/viewer_page.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* CONNECTION_HEADER = "Connection:";
constexpr const char* CONNECTION_CLOSE = "Connection: close";
constexpr const char* HOST_HEADER = "host:";
constexpr const char* IF_NONE_MATCH_HEADER = "if-none-match:";
constexpr const char* AUTHORIZATION_HEADER = "authorization:";
constexpr const char* FORWARDED_FOR_HEADER = "x-forwarded-for:";
constexpr const char* FORWARDED_PREFIX_HEADER = "x-forwarded-prefix:";
constexpr const char* CONTENT_LENGTH_HEADER = "content-length:";
constexpr const char* TRANSFER_ENCODING_HEADER = "transfer-encoding:";

const char* status_line(int status)
{
    switch (status) {
    case 400: return "400 Bad Request";
    case 403: return "403 Forbidden";
    default: return "200 OK";
    }
}

// Points `value` past the name and the blanks after it when `line` is the
// header `name` (its colon included, letters in any case).
void header_value(const char* line, const char* name, const char*& value)
{
    const std::size_t n = std::strlen(name);
    if (!prefix_equal_nocase(line, name, n))
        return;
    line += n;
    while (*line == ' ' || *line == '\t')
        line++;
    value = line;
}

// Formats one header line into the line buffer and appends it.
void add_line(std::string& head, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add_line(std::string& head, const char* format, ...)
{
    char line[HTTP_LINE_SIZE];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n >= 0)
        head.append(line, std::strlen(line));
}

void add_server(std::string& head)
{
    add_line(head, "Server: %s/%s\r\n", SERVER_NAME, SERVER_VERSION);
}

void queue_not_found(http_method method, http_output& out)
{
    add_line(out.head, "HTTP/1.1 404 Not Found\r\n");
    add_server(out.head);
    if (method != http_method::get) {
        add_line(out.head, "\r\n");
        return;
    }
    std::string_view page = not_found_page();
    add_line(out.head, "Content-Type: text/html; charset=iso-8859-1\r\n");
    add_line(out.head, "Content-Length: %d\r\n", static_cast<int>(page.size()));
    add_line(out.head, "\r\n");
    out.body = embedded_document(doc_kind::html, page);
}

// A document with an entity tag is revalidated by every cache before use.
void add_validator(std::string& head, const document& doc)
{
    if (doc.etag.empty())
        return;
    add_line(head, "ETag: %s\r\n", doc.etag.c_str());
    add_line(head, "Cache-Control: no-cache\r\n");
}

void queue_not_modified(const document& doc, http_output& out)
{
    add_line(out.head, "HTTP/1.1 304 Not Modified\r\n");
    add_validator(out.head, doc);
    add_line(out.head, "Connection: Keep-Alive\r\n");
    add_server(out.head);
    add_line(out.head, "\r\n");
}

void queue_document(http_method method, document doc, http_output& out)
{
    bool get = method == http_method::get || (method == http_method::post && doc.answers_post);
    add_line(out.head, "HTTP/1.1 %s\r\n", status_line(doc.status));
    add_line(out.head, "Content-Type: %s\r\n", content_type(doc.kind));
    if (get)
        add_line(out.head, "Content-Length: %d\r\n", doc.length());
    add_validator(out.head, doc);
    add_line(out.head, "Connection: Keep-Alive\r\n");
    add_server(out.head);
    add_line(out.head, "\r\n");
    if (get)
        out.body = std::move(doc);
}

// A whole response without a body, after which the connection is closed.
std::string closing_response(const char* status)
{
    std::string head;
    add_line(head, "HTTP/1.1 %s\r\n", status);
    add_server(head);
    add_line(head, "Content-Length: 0\r\n");
    add_line(head, "%s\r\n", CONNECTION_CLOSE);
    add_line(head, "\r\n");
    return head;
}

// Whether the first line that `in` holds whole is one no byte more can make a
// request: shorter than 3 characters, or a method other than the three.
bool refused_line(http_request_buffer& in)
{
    const char* feed = static_cast<const char*>(std::memchr(in.data(), '\n', in.size()));
    if (!feed)
        return false;
    std::size_t length = static_cast<std::size_t>(feed - in.data());
    if (length > 1 && feed[-1] == '\r')
        length--;
    return length < 3 || request_method(in.data()) == http_method::none;
}

// Whether the connection must close after this request: it asks to, or the
// end of its body cannot be told, so neither can the next request's start.
bool last_request(const request_lines& cut)
{
    if (cut.connection && std::strncmp(cut.connection, CONNECTION_CLOSE, std::strlen(CONNECTION_CLOSE)) == 0)
        return true;
    if (cut.transfer_encoding)
        return true;
    std::size_t length = 0;
    return cut.content_length &&
           !content_length_number(cut.content_length, cut.content_length + std::strlen(cut.content_length), length);
}

} // namespace

request_lines cut_request(char* bytes, int n)
{
    request_lines cut;
    int start = 0;
    for (int i = 0; i < n; i++) {
        if (bytes[i] != '\n')
            continue;
        bytes[i] = '\0';
        if (i > 1 && bytes[i - 1] == '\r')
            bytes[i - 1] = '\0';
        const char* line = bytes + start;
        start = i + 1;
        if (cut.count++ == 0) {
            cut.request_line = line;
            continue;
        }
        if (std::strncmp(line, CONNECTION_HEADER, std::strlen(CONNECTION_HEADER)) == 0)
            cut.connection = line;
        header_value(line, HOST_HEADER, cut.host);
        header_value(line, IF_NONE_MATCH_HEADER, cut.if_none_match);
        header_value(line, AUTHORIZATION_HEADER, cut.authorization);
        header_value(line, FORWARDED_FOR_HEADER, cut.forwarded_for);
        header_value(line, FORWARDED_PREFIX_HEADER, cut.forwarded_prefix);
        header_value(line, CONTENT_LENGTH_HEADER, cut.content_length);
        header_value(line, TRANSFER_ENCODING_HEADER, cut.transfer_encoding);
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

http_turn answer_next(http_request_buffer& in, router route, http_output& out, int sock,
                      const origin_admission& admit)
{
    if (refused_line(in))
        return http_turn::refused;
    request_extent at;
    const http_request_buffer::front front = in.look(at);
    if (front == http_request_buffer::front::partial)
        return http_turn::waiting;
    if (front != http_request_buffer::front::request) {
        out.head.assign(too_long_response(front));
        return http_turn::answered_last;
    }
    request_lines cut = cut_request(in.data(), static_cast<int>(at.head));
    if (admit && !admit(cut.forwarded_for)) {
        out.head.assign(busy_response());
        in.pass(at);
        return http_turn::answered_last;
    }
    const http_turn result = last_request(cut) ? http_turn::answered_last : http_turn::answered;
    const http_method method = request_method(cut.request_line);
    http_request request(cut.request_line);
    request.host = cut.host;
    request.forwarded_for = cut.forwarded_for;
    request.forwarded_prefix = cut.forwarded_prefix;
    request.sock = sock;
    if (method == http_method::post) {
        request.post = true;
        request.body = std::string_view(in.data() + at.head, at.body_here);
        request.authorization = cut.authorization;
    }
    std::optional<document> doc = route(request);
    if (!doc)
        queue_not_found(method, out);
    else if (method != http_method::post && etag_matches(cut.if_none_match, doc->etag))
        queue_not_modified(*doc, out);
    else
        queue_document(method, std::move(*doc), out);
    in.pass(at);
    return result;
}

bool send_output(int sock, http_output& out)
{
    while (out.pending()) {
        std::string_view body = out.body ? out.body->data() : std::string_view();
        iovec parts[2];
        int count = 0;
        if (out.sent < out.head.size())
            parts[count++] = {out.head.data() + out.sent, out.head.size() - out.sent};
        std::size_t body_sent = out.sent > out.head.size() ? out.sent - out.head.size() : 0;
        if (body_sent < body.size())
            parts[count++] = {const_cast<char*>(body.data()) + body_sent, body.size() - body_sent};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        ssize_t sent = sendmsg(sock, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (sent <= 0)
            return false;
        out.sent += static_cast<std::size_t>(sent);
    }
    return true;
}

std::string_view busy_response()
{
    static const std::string response = closing_response("503 Service Unavailable");
    return response;
}

std::string_view too_long_response(http_request_buffer::front what)
{
    static const std::string line = closing_response("414 URI Too Long");
    static const std::string head = closing_response("431 Request Header Fields Too Large");
    return what == http_request_buffer::front::line_too_long ? line : head;
}
