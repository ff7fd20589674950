// One frame of a recording, as the replay and the tests see it: the frame's
// scene (sim/frame_scene.h) without the operator's view, which is never
// recorded, with the time it was recorded at and the frames lost just before
// it. frame_codec.h turns a sequence of these into bytes and back.
#pragma once

#include <cstdint>

#include "sim/frame_scene.h"

// The floor marks a recorded frame holds: every turtle's own, and a full
// queue of the pen pieces of commands that came together (sim/trail_queue.h),
// more than one client can make in a frame (it is read 512 bytes a frame).
constexpr int MAX_FRAME_MARKS = MAX_TURTLE + TRAIL_QUEUE_SIZE;

struct recorded_frame {
    uint64_t time_us;        // since the recording began
    uint32_t dropped_before; // frames lost to a full queue just before this one
    frame_scene scene;
};

// The state before the first frame: an empty field, every table blank.
void blank_frame(recorded_frame& f);
