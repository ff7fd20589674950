// The scene pass of a frame: the buffer cleared, the top-view or birds-eye
// camera, the floor square textured with floor_texture, then the walls
// (battle mode), coins, cards, the turtle sweep and the overlays of the
// frame's scene, over the depth test. Main thread, GL context current; the
// floor texture must not be bound for drawing into (display/floor_frame.h).
#pragma once

#include "sim/frame_scene.h"

void draw_scene(const frame_scene& scene);
