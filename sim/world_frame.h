// The field step of one frame: everything a displayed frame changes in the
// world, and the frame's scene (sim/frame_scene.h) that shows it. The live
// field's frame (in the window, headless, in a match), the fuzz target and
// the tests all run it, with the world lock held; the caller releases the
// paced clients afterwards.
#pragma once

#include "sim/frame_scene.h"

// In this order: whether the floor is repainted (and in what); the owners
// whose drawings go (sim/floor_erase.h); with
// --zombie-timeout, the zombies that outlived it are erased; the coin watch;
// every turtle's trail pieces and stamped labels (marks), in tid order: those
// kept from between the frames, then its new one; every turtle's battle step,
// the obstacles and drones first (bullet, body, explosion, blast); then the
// field as the frame leaves it (turtles, walls, coins, cards, modes, tick).
// The operator's view is the caller's to add.
void world_frame(frame_scene& scene);
