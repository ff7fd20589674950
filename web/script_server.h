// The script server: a second listener, on its own port, that serves the
// viewer page's two scripts (our viewer script and the three.js bundle, both
// embedded at build time) through the same HTTP code with a router of its
// own; every other path gets the 404 response.
#pragma once

#include "web/document.h"

#include <optional>
#include <string_view>

constexpr int SCRIPT_COUNT = 2; // 0 the viewer script, 1 three.js

std::optional<document> route_script_request(const http_request& request);

// Embedded script k (generated at build time from viewer/).
std::string_view viewer_script_file(int k);
