// A small JSON reader for the match files people write by hand: objects,
// arrays, strings (with their escapes), numbers, true, false and null. A
// fault is reported with the line and column where the text stops being JSON.
#pragma once

#include <string>
#include <vector>

struct json_member;

struct json_value {
    enum class kind { null, boolean, number, string, array, object };
    kind type = kind::null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<json_value> items;
    // Members in the order written; a key given twice is refused by the parser.
    // (A vector of a type still incomplete here: a pair would need json_value whole.)
    std::vector<json_member> members;

    const json_value* member(const std::string& key) const;
};

struct json_member {
    std::string key;
    json_value value;
};

// Parses the whole of `text`; false with the fault in `error`.
bool json_parse(const std::string& text, json_value& out, std::string& error);

// A JSON string literal for s: quoted, with quotation marks, backslashes and
// control characters escaped.
std::string json_quote(const std::string& s);
