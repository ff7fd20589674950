// What a frame shows: the live field, or a recording played back (--replay).
// Every frame, in the window, headless or in a match, has its source fill the
// frame's scene (sim/frame_scene.h) under the world lock; whatever draws the
// frame draws that scene after the lock. The live field's step is the field
// step of sim/world_frame.h, recorded when --record asks for it, followed by
// the release of the clients that wait for a frame.
#pragma once

#include "sim/frame_scene.h"

struct field_source {
    // Fills the frame's scene, all but the operator's view.
    void (*step)(frame_scene& scene);
    // The live field advances the tick with the timer's calls; a replay sets
    // the tick of each frame it shows.
    bool advances_tick;
};

// The live field, or the replay while a recording plays (record/replay_player.h).
const field_source& frame_source();

// One frame of the source, with the world lock held by the caller: its
// scene, with the operator's view, good until the next frame. The frame's
// thread only.
const frame_scene& field_frame_locked();
// One frame, taking the world lock for it: all a frame that nothing draws does.
const frame_scene& field_frame();
