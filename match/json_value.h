// A small JSON reader for the match files people write by hand: objects,
// arrays, strings (with their escapes), numbers, true, false and null. A
// fault is reported with the line and column where the text stops being JSON.
#pragma once

#include <map>
#include <string>
#include <vector>

struct json_value {
    enum class kind { null, boolean, number, string, array, object };
    kind type = kind::null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<json_value> items;
    // Members in the order written; a key given twice is refused by the parser.
    std::vector<std::pair<std::string, json_value>> members;

    const json_value* member(const std::string& key) const;
};

// Parses the whole of `text`; false with the fault in `error`.
bool json_parse(const std::string& text, json_value& out, std::string& error);

// A JSON string literal for s: quoted, with quotation marks, backslashes and
// control characters escaped.
std::string json_quote(const std::string& s);
