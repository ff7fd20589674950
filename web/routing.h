// The router of the viewer's port: turns a request line into one document,
// a JSON snapshot of the world (web/json_documents.h), an embedded image or
// the viewer page (web/viewer_page.h). Only the last one or two path segments
// choose the document; the first one also names the camera's turtle. It never
// fails on a path: whatever it does not know gets the viewer page.
#pragma once

#include "web/document.h"

#include <array>
#include <optional>

constexpr int TARGET_MAX = 1001;   // characters taken from the request line
constexpr int MAX_SEGMENTS = 32;   // path segments; a longer path gets the viewer page

using target_buffer = std::array<char, TARGET_MAX + 1>;

std::optional<document> route_request(const char* request_line);

// The path of a request line: its second word, cut after TARGET_MAX
// characters, without its leading "/" and trailing space. Points into `buffer`.
char* request_path(const char* request_line, target_buffer& buffer);

// The alive turtle that a path segment names: "$3" or "~3" by slot, anything
// else by name without regard to case; -1 when none. Caller holds the world lock.
int find_turtle(const char* segment);
