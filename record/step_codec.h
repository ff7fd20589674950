// The turtle sweep in a recording's record: the frame's battle steps, each
// as its slot, the parts it drew and their values, a drawn turtle as what
// differed then from the same slot at the end of the frame (or as it stood
// at the end of the frame before). Recordings of the first version held the
// sweep as a list of drawing calls instead, which are read into steps. No
// state: any thread, on scenes it alone touches.
#pragma once

#include "record/byte_codec.h"
#include "sim/frame_scene.h"

using slot_states = fixed_table<scene_turtle, MAX_TURTLE>;

// The steps of `now`; `before` holds the turtles at the end of the frame before.
void encode_steps(byte_writer& w, const frame_scene& now, const slot_states& before);

// Into state.steps, whose turtles already hold the end of this frame; false
// for steps that are not well formed.
bool decode_steps(byte_reader& r, frame_scene& state, const slot_states& before);

// The first version's drawing calls into state.steps, in their order: each
// call a part of the step before it where it can be one (a later part, of
// the same turtle), else a step of its own.
bool decode_drawing_calls(byte_reader& r, frame_scene& state, const slot_states& before);
