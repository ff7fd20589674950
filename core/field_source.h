// What a frame shows: the live field, or a recording played back (--replay).
// The frame, in the window or headless, asks its source under the world lock
// first for what the floor pass works with, then to run the frame's step
// through the drawing hooks. The live field's step is the field step of
// sim/world_frame.h, recorded when --record asks for it, followed by the
// release of the clients that wait for a frame.
#pragma once

#include <cstdint>

#include "core/world.h"
#include "sim/draw_ops.h"

// What the floor pass needs: the colour and battle floor of a repaint, and
// whether the floor is repainted at all.
struct floor_view {
    rgb floor_color;
    int32_t battle;
    bool repaint;
};

struct field_source {
    floor_view (*view)();
    void (*step)(const draw_ops& ops);
    // The live field advances the tick with the timer's calls; a replay sets
    // the tick of each frame it shows.
    bool advances_tick;
};

extern const field_source live_field;
extern const field_source* frame_source; // the live field unless a replay runs
