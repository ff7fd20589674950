// Construction of response bodies and their content types.
#include "web/document.h"

#include <cstdint>
#include <cstdio>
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

document shared_document(int kind, std::shared_ptr<const std::string> bytes, std::string etag)
{
    document d;
    d.kind = kind;
    d.embedded = *bytes;
    d.shared = std::move(bytes);
    d.etag = std::move(etag);
    return d;
}

document tagged_by_content(document doc)
{
    // 64-bit FNV-1a: quick, and two camera documents that differ in any
    // byte are all but certain to get different tags.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char b : doc.data())
        hash = (hash ^ static_cast<unsigned char>(b)) * 0x100000001b3ULL;
    char tag[24];
    std::snprintf(tag, sizeof tag, "\"b%016llx\"", static_cast<unsigned long long>(hash));
    doc.etag = tag;
    return doc;
}

bool etag_matches(const char* if_none_match, std::string_view etag)
{
    if (if_none_match == nullptr || etag.empty())
        return false;
    std::string_view list(if_none_match);
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view tag = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t'))
            tag.remove_prefix(1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t'))
            tag.remove_suffix(1);
        if (tag.substr(0, 2) == "W/")
            tag.remove_prefix(2);
        if (tag == "*" || tag == etag)
            return true;
    }
    return false;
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
