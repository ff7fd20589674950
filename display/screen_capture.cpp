// Screen capture (see screen_capture.h). Only on the thread that draws the
// frames: the request, the read-back and the file writing all run between or
// inside frames.
#include "display/screen_capture.h"

#include "core/capture_file.h"
#include "core/capture_request.h"
#include "core/log.h"
#include "core/signals.h"
#include "core/world.h"
#include "display/window.h"

#include <GL/gl.h>
#include <array>
#include <string>

namespace {

bool capture_requested = false;
uint32_t capture_tick = 0;
std::array<uint8_t, CAPTURE_PIXEL_BYTES> capture_pixels;

// A request of another thread (core/capture_request.h), to be answered.
bool capture_answer_owed = false;
std::string capture_path; // empty: the desktop folder

// Writes the pixels read back where the request says; empty when written.
std::string capture_write()
{
    if (!capture_path.empty())
        return write_bmp(capture_path.c_str(), capture_pixels.data()) == 0 ? "" : "cannot write " + capture_path;
    return capture_to_desktop(capture_tick, capture_pixels.data()) == 0 ? "" : "no desktop folder to write to";
}

} // namespace

void screen_capture()
{
    capture_requested = true;
    capture_tick = tick.load(std::memory_order_relaxed);
}

void screen_capture_requests(bool drawing)
{
    if (capture_signalled.exchange(false)) {
        if (drawing)
            screen_capture();
        else
            log_line("screen_capture(): nothing is drawn without GL, no capture\n");
    }
    std::string path;
    if (!capture_answer_owed && capture_request_waiting(path)) {
        if (!drawing) {
            capture_request_done("nothing is drawn without GL");
            return;
        }
        // The key's capture of the same frame, if any, goes to the desktop first.
        capture_answer_owed = true;
        capture_path = path;
        screen_capture();
    }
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
    if (!capture_answer_owed) {
        capture_to_desktop(capture_tick, capture_pixels.data());
        return;
    }
    capture_answer_owed = false;
    capture_request_done(capture_write());
    capture_path.clear();
}

void frame_read_pixels(uint8_t* rgb_pixels)
{
    glReadBuffer(drawn_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, CAPTURE_SIZE, CAPTURE_SIZE, GL_RGB, GL_UNSIGNED_BYTE, rgb_pixels);
}
