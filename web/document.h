// The body of one HTTP response, as the routers produce it and the HTTP
// server sends it. A JSON document or the viewer page is built for its one
// response and owned by it; an image or a script points at bytes embedded in
// the program, or at bytes that several responses share (a kept snapshot).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace doc_kind {
constexpr int html = 1;
constexpr int png = 2;
constexpr int css = 3;
constexpr int json = 4;
constexpr int javascript = 5;
} // namespace doc_kind

struct document {
    int kind = 0;
    bool owned = false;
    std::string text;          // the body when owned
    std::string_view embedded; // the body when not owned
    std::shared_ptr<const std::string> shared; // keeps `embedded` alive when it is not the program's own
    // The entity tag with its quotes, or empty. A document that has one is
    // sent with it and "Cache-Control: no-cache", and a request whose
    // If-None-Match names it gets 304 Not Modified instead.
    std::string etag;
    // The response's status: 200, or what the teacher page answers (403 ...).
    int status = 200;
    // Sent with its body to a POST as well: the teacher page's answers. Every
    // other document answers a POST with its headers only.
    bool answers_post = false;

    std::string_view data() const { return owned ? std::string_view(text) : embedded; }
    int length() const { return static_cast<int>(data().size()); }
};

// What a router reads of one request: its line, the value of the Host
// header (null when the request has none), which names the host the browser
// asked for, the X-Forwarded-For and X-Forwarded-Prefix values a proxy adds
// (web/proxy_prefix.h), and the connection's socket, whose peer says whether
// a proxy on this computer sent it; for a POST (the teacher page's) also its
// body as far as this read holds it and its Authorization value.
struct http_request {
    http_request(const char* request_line) : line(request_line) {}

    const char* line;
    const char* host = nullptr;
    const char* forwarded_for = nullptr;
    const char* forwarded_prefix = nullptr;
    int sock = -1;
    bool post = false;
    std::string_view body;
    const char* authorization = nullptr;
};

// Turns one request into a document; none when there is nothing to send
// (the memory for the document cannot be had, or the path names nothing).
using router = std::optional<document> (*)(const http_request& request);

document owned_document(int kind, std::string text);
document embedded_document(int kind, std::string_view bytes);
document shared_document(int kind, std::shared_ptr<const std::string> bytes, std::string etag);
// `doc` with an entity tag made from its bytes alone, for a document built for
// each request: equal bytes, in any run of the program, give the same tag.
document tagged_by_content(document doc);

// True when an If-None-Match value (a list of tags, weak or strong, or "*")
// names `etag`. Weak comparison, as for a GET.
bool etag_matches(const char* if_none_match, std::string_view etag);

// The Content-Type value of a document kind.
const char* content_type(int kind);
