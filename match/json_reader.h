// Reads the JSON that people write by hand (match files) with nlohmann's
// parser into a document that keeps its keys in the order written. Beyond
// what the parser refuses, a key given twice in one object and nesting deeper
// than MAX_JSON_DEPTH are refused too; every fault names the line and column
// where it stands. Any thread; no lock, no shared state.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

using json_document = nlohmann::ordered_json;

constexpr int MAX_JSON_DEPTH = 64;

// Reads the whole of `text`; false with the fault in `error`.
bool json_read(const std::string& text, json_document& out, std::string& error);

// The member `key` of an object, or nullptr when there is none (or `v` is
// not an object).
const json_document* json_member(const json_document& v, const char* key);
