// One displayed frame: the floor pass that keeps the pen trails in the
// persistent floor image, then, under the world lock, the per-frame
// simulation, the scene pass with the top-view or birds-eye camera, and the
// release of the clients that wait for a frame.
#pragma once

#include <cstdint>

// The floor image changed in this frame's floor pass and must be copied into
// floor_texture; cleared at the start of every frame, set by the repaint and
// by everything that draws into the floor image.
extern int32_t floor_dirty;

// The display callback.
void display_handler();
