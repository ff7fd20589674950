// One displayed frame of a frame's scene (sim/frame_scene.h), drawn after the
// world lock was released: the floor pass that keeps the pen trails in the
// persistent floor image, then the scene pass (display/scene_pass.h). The
// display alone owns the GL state: what it sets for a drawing it sets back.
// Main thread (or the headless frame thread), GL context current.
#pragma once

#include "sim/frame_scene.h"

// The scene into the current GL buffer: the floor pass, the scene pass, a
// changed floor read back when due, and the screen capture if one was asked
// for. The window's display callback swaps the buffers after it.
void frame_render(const frame_scene& scene);
// Only what persists of the scene: the floor pass and the new floor marks
// into the floor texture, the floor read back when due. For a window-less
// frame that nothing reads.
void frame_render_floor(const frame_scene& scene);
