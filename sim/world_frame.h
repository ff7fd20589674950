// The field step of one frame: everything a displayed frame changes in the
// world, in the order the frame draws it. The window's display callback, the
// headless frame thread, the fuzz target and the tests all run it, with the
// world lock held; the caller releases the paced clients afterwards.
#pragma once

#include "sim/draw_ops.h"

// In this order: with --zombie-timeout, the zombies that outlived it are
// erased; the coin watch; every turtle's trail pieces and stamped labels
// (marks), in tid order: those kept from between the frames, then its new
// one; the scene before the turtles; every turtle's battle step, the
// obstacles and drones first (bullet, body, explosion, blast); the overlays.
void world_frame(const draw_ops& ops);
