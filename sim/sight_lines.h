// The sight lines of battle mode: each sensor hit is shown once, in the frame
// after the query that found it. The frame's battle step (sim/battle.h) takes
// the targets here, which forgets them, and hands them on to be drawn; in
// turtle graphics mode nobody takes them, so they wait. World lock held.
#pragma once

#include <cstdint>

struct sight_targets {
    int32_t eye;    // tid found by the range sensor, -1 for none
    int32_t radar;  // tid found by the radar, -1 for none
};

constexpr sight_targets NO_SIGHT = {-1, -1};

// Turtle t's targets to draw now; both are set back to -1. A target that is
// not a turtle slot is reported as none.
sight_targets sight_lines_take(int t);
