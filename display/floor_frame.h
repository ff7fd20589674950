// The floor image is drawn straight into floor_texture: a framebuffer object
// with the texture as its colour buffer takes the floor pass (a repaint, the
// new trail pieces and labels), so the floor is never drawn in the window's
// buffer, restored from the texture or copied back into it. Main thread, GL
// context current.
#pragma once

#include "display/window.h"

// Draws into floor_texture from here on, until floor_frame_end; the first
// call makes the framebuffer object (and gives the texture its RGB format).
// Nothing to do while it is still bound from an earlier frame.
void floor_frame_begin();

// Draws into the frame buffer that was bound before floor_frame_begin again:
// the window's, or the one a window-less frame draws into. Until it is
// called, the software renderer may keep the floor's drawing of several
// frames and render it in one go.
void floor_frame_end();

// Gives `texture` an RGB image of `size` pixels square (the window's unless
// said) and makes `frame` a framebuffer object that draws into it, bound when
// this returns; false when it cannot be drawn into.
bool texture_frame_make(unsigned int texture, unsigned int& frame, int size = WINDOW_SIZE);

// The floor's framebuffer object (0 until the first floor_frame_begin), for
// copies between it and the floor's base layer (display/floor_keeping.h).
unsigned int floor_frame_buffer();
