// A recorded frame played back through the same hooks the live field step
// drew through: the world's tables are rebuilt from the record (so the
// documents a browser polls read as they did live), its floor marks go to the
// marks hook, and its turtle sweep calls the drawing hooks in the recorded
// order, each turtle holding for its drawing what it showed at that moment.
#pragma once

#include "record/recorded_frame.h"
#include "sim/draw_ops.h"

// The world's tables as they stood at the end of the frame: turtles, walls,
// coins, cards, modes, the tick. Run with the world lock held.
void replay_world(const recorded_frame& f);

// The frame's floor marks through ops.marks.
void replay_marks(const recorded_frame& f, const draw_ops& ops);

// The frame's scene: the scene hook, the turtle sweep's calls, the overlays.
// The world holds the frame's end state before and after.
void replay_scene(const recorded_frame& f, const draw_ops& ops);
