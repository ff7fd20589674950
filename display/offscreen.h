// Drawing without a window: an EGL display on Mesa's surfaceless platform, a
// desktop OpenGL context made current on the calling thread with no surface,
// and a 512 by 512 framebuffer object (colour and depth) that the frame
// draws into exactly as it draws into the window's back buffer.
#pragma once

// True when all of it could be had; otherwise one line on standard error says
// what failed, and the caller must not call GL.
bool offscreen_open();
