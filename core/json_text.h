// Text inside JSON strings, for every JSON the program writes (the browser
// documents, the teacher's replies, match results): the escaping makes any
// bytes a well-formed string, names chosen by clients among them.
#pragma once

#include <string>
#include <string_view>

// Appends `text` as the inside of a JSON string: quote, backslash and control
// bytes escaped, and each byte that is not part of well-formed UTF-8 written
// as \u00XX, so that every text gives a well-formed document.
void append_json_escaped(std::string& out, std::string_view text);
