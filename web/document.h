// The body of one HTTP response, as the routers produce it and the HTTP
// server sends it. A JSON document or the viewer page is built for its one
// response and owned by it; an image or a script points at bytes embedded in
// the program.
#pragma once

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

    std::string_view data() const { return owned ? std::string_view(text) : embedded; }
    int length() const { return static_cast<int>(data().size()); }
};

// Turns one request line into a document; none only when the memory for the
// document cannot be had.
using router = std::optional<document> (*)(const char* request_line);

document owned_document(int kind, std::string text);
document embedded_document(int kind, std::string_view bytes);

// The Content-Type value of a document kind.
const char* content_type(int kind);
