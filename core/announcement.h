// The teacher's announcement (`quorvane ctl say TEXT`): one line of text
// shown on the field and in the viewer for ANNOUNCEMENT_SECONDS. Written by
// the teacher's commands, read by the frame and the web documents, all under
// the world lock.
#pragma once

#include <string_view>

constexpr double ANNOUNCEMENT_SECONDS = 10.0;
constexpr int ANNOUNCEMENT_SIZE = 201; // bytes of text and a terminating zero

// Shows `text` (cut to ANNOUNCEMENT_SIZE - 1 bytes, at a whole UTF-8
// character) from `now` (core/steady_seconds.h) on.
void announcement_set(std::string_view text, double now);

// The text shown at `now`, or "" when none is.
const char* announcement_shown(double now);
