// Screen capture to a BMP file on the desktop (key p, menu "Capture Screen",
// signal SIGUSR1). Reading the front buffer after a swap gives black with
// software GL under a virtual X server, so the capture is taken from the
// buffer the next frame is drawn into, once it is complete and before it is
// swapped: the picture the window shows next, overlays included. Without a
// window that buffer is the offscreen framebuffer. The file is named after
// the tick of the request; the file itself is core/capture_file.h's.
#pragma once

#include <cstdint>

// Asks for a capture of the next frame.
void screen_capture();
// Between frames: takes the captures asked for by signal (SIGUSR1) and by
// another thread (core/capture_request.h); without drawing, says why none
// can be made.
void screen_capture_requests(bool drawing);
// A capture is asked for: the next frame must be drawn whole.
bool screen_capture_asked();
// Called by the frame with the frame drawn, before any swap: writes the
// capture if one was asked for.
void screen_capture_take();
// The frame as drawn so far, CAPTURE_PIXEL_BYTES of red, green, blue, bottom
// row first; on the thread that draws the frames.
void frame_read_pixels(uint8_t* rgb_pixels);
