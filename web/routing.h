// The router of the viewer's port: turns a request into one document, a JSON
// snapshot of the world (web/json_documents.h), the floor picture
// (web/floor_document.h), an embedded image, a card face (web/card_faces.h),
// the teacher's announcement (web/announcement_document.h), the teacher page
// and its answers (/teach, web/teach_page.h), the events a program's page
// posts (/input/SECRET, web/input_route.h) or the viewer page
// (web/viewer_page.h). Only the last one or two path segments choose the
// document, the escapes of letters and digits in them read as what they
// escape (web/percent_decode.h); the first one, percent-decoded, also names
// the camera's turtle. Whatever path it does not know gets the viewer page;
// only a floor that does not exist yet and a card number that names no card
// get no document (404).
#pragma once

#include "core/fixed_table.h"
#include "sim/frame_scene.h"
#include "web/document.h"

#include <optional>

constexpr int TARGET_MAX = 1001;   // characters taken from the request line
constexpr int MAX_SEGMENTS = 32;   // path segments; a longer path gets the viewer page

using target_buffer = fixed_table<char, TARGET_MAX + 1>;

std::optional<document> route_request(const http_request& request);

// The path of a request line: its second word, cut after TARGET_MAX
// characters, without its leading "/" and trailing space. Points into `buffer`.
char* request_path(const char* request_line, target_buffer& buffer);

// The alive turtle of the field that a path segment names: "$3" or "~3" by
// slot, anything else by name without regard to case (the first such slot);
// -1 when none.
int find_turtle(const frame_scene& field, const char* segment);
