// Construction of response bodies and their content types.
#include "web/document.h"

#include <utility>

document owned_document(int kind, std::string text)
{
    document d;
    d.kind = kind;
    d.owned = true;
    d.text = std::move(text);
    return d;
}

document embedded_document(int kind, std::string_view bytes)
{
    document d;
    d.kind = kind;
    d.embedded = bytes;
    return d;
}

const char* content_type(int kind)
{
    switch (kind) {
    case doc_kind::html: return "text/html";
    case doc_kind::png: return "image/png";
    case doc_kind::css: return "text/css";
    case doc_kind::json: return "application/json";
    case doc_kind::javascript: return "text/javascript";
    default: return "text/plain";
    }
}
