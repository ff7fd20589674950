// The world's tables as a recorded frame left them, so that the documents a
// browser polls read as they did live.
#pragma once

#include "sim/frame_scene.h"

// Turtles, walls, coins, cards, modes and the tick of the scene. Run with the
// world lock held.
void replay_world(const frame_scene& f);
