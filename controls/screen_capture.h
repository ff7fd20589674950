// Screen capture to a BMP file on the desktop (key p, menu "Capture Screen").
// Reading the front buffer after a swap gives black with software GL under a
// virtual X server, so the capture is taken from the back buffer of the next
// frame, once it is complete and before it is swapped: the picture the window
// shows next, overlays included. The file is named after the tick of the
// request; the file itself is core/capture_file.h's.
#pragma once

// Asks for a capture of the next frame.
void screen_capture();
// Called by the display handler with the frame drawn, before the swap: writes
// the capture if one was asked for.
void screen_capture_take();
