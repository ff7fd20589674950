// The match files' JSON reader (see json_reader.h): nlohmann's event parser
// drives a builder of our own, which is where a repeated key and too deep a
// nesting are seen.
#include "match/json_reader.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace {

// Hands the text to the parser one character at a time and notes how far it
// has read, so that a fault seen between tokens can say where it stands.
class reading_position {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    reading_position(const char* a, const char** furthest) : at(a), read(furthest) {}
    reference operator*() const { return *at; }
    reading_position& operator++()
    {
        *read = ++at;
        return *this;
    }
    reading_position operator++(int)
    {
        reading_position before = *this;
        ++*this;
        return before;
    }
    bool operator==(const reading_position& other) const { return at == other.at; }

private:
    const char* at;
    const char** read;
};

// "line L, column C: " for the last of the first `read` characters, counted
// as the parser counts them in its own messages.
std::string where(const std::string& text, size_t read)
{
    size_t line = 1, column = 0;
    for (size_t i = 0; i < read && i < text.size(); i++) {
        if (text[i] == '\n') {
            line++;
            column = 0;
        } else {
            column++;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

class document_builder {
public:
    document_builder(const std::string& t, const char* const& furthest, json_document& root, std::string& e)
        : text(t), read(furthest), out(root), error(e)
    {
    }

    bool null() { return place(nullptr); }
    bool boolean(bool b) { return place(b); }
    bool number_integer(json_document::number_integer_t n) { return place(n); }
    bool number_unsigned(json_document::number_unsigned_t n) { return place(n); }
    bool number_float(json_document::number_float_t n, const std::string&) { return place(n); }
    bool string(std::string& s) { return place(std::move(s)); }
    bool binary(json_document::binary_t& b) { return place(std::move(b)); }

    bool start_object(size_t) { return open(json_document::object()); }
    bool start_array(size_t) { return open(json_document::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k)
    {
        if (open_values.back()->contains(k))
            return fail("the key \"" + k + "\" is given twice");
        pending_key = std::move(k);
        return true;
    }

    bool parse_error(size_t, const std::string&, const json_document::exception& fault)
    {
        // The parser's own message carries the place after a fixed prefix.
        const std::string message = fault.what();
        const size_t line = message.find("line ");
        error = line == std::string::npos ? message : message.substr(line);
        return false;
    }

private:
    const std::string& text;
    const char* const& read;
    json_document& out;
    std::string& error;
    std::vector<json_document*> open_values;
    std::string pending_key;

    bool fail(const std::string& what)
    {
        error = where(text, static_cast<size_t>(read - text.data())) + what;
        return false;
    }

    json_document* add(json_document&& v)
    {
        if (open_values.empty()) {
            out = std::move(v);
            return &out;
        }
        json_document& parent = *open_values.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        return &(parent[pending_key] = std::move(v));
    }

    bool place(json_document&& v)
    {
        add(std::move(v));
        return true;
    }

    bool open(json_document&& v)
    {
        if (open_values.size() >= MAX_JSON_DEPTH)
            return fail("nested too deeply");
        open_values.push_back(add(std::move(v)));
        return true;
    }

    bool close()
    {
        open_values.pop_back();
        return true;
    }
};

} // namespace

bool json_read(const std::string& text, json_document& out, std::string& error)
{
    out = json_document();
    const char* furthest = text.data();
    document_builder builder(text, furthest, out, error);
    const reading_position first(text.data(), &furthest), last(text.data() + text.size(), &furthest);
    return json_document::sax_parse(first, last, &builder);
}

const json_document* json_member(const json_document& v, const char* key)
{
    if (!v.is_object())
        return nullptr;
    const auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}
