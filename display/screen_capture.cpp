// Screen capture (see screen_capture.h). Only on the thread that draws the
// frames: the request, the read-back and the file writing all run between or
// inside frames.
#include "display/screen_capture.h"

#include "core/capture_file.h"
#include "core/world.h"
#include "display/window.h"

#include <GL/gl.h>
#include <array>

namespace {

bool capture_requested = false;
uint32_t capture_tick = 0;
std::array<uint8_t, CAPTURE_PIXEL_BYTES> capture_pixels;

} // namespace

void screen_capture()
{
    capture_requested = true;
    capture_tick = tick.load(std::memory_order_relaxed);
}

bool screen_capture_asked()
{
    return capture_requested;
}

void screen_capture_take()
{
    if (!capture_requested)
        return;
    capture_requested = false;
    frame_read_pixels(capture_pixels.data());
    capture_to_desktop(capture_tick, capture_pixels.data());
}

void frame_read_pixels(uint8_t* rgb_pixels)
{
    glReadBuffer(drawn_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, CAPTURE_SIZE, CAPTURE_SIZE, GL_RGB, GL_UNSIGNED_BYTE, rgb_pixels);
}
