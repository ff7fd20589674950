// The headless frame loop (see headless_loop.h). The operator's keys have no
// window here; what the program still needs of them comes by signal (SIGUSR1
// asks for a screen capture, core/signals.h) or from the teacher's commands.
#include "app/headless_loop.h"

#include "app/field_source.h"
#include "app/timer_cadence.h"
#include "core/settings.h"
#include "display/frame.h"
#include "display/screen_capture.h"

#include <GL/gl.h>
#include <thread>

namespace {

// No window shows the frame: its scene is drawn only for a capture, and
// otherwise only what must persist, the floor marks. Those the software
// renderer may gather over several frames and render in one go, when the
// floor is read back or a whole frame is drawn; waking its threads for the
// few pieces of every frame took most of a frame at a thousand a second.
void drawn_frame()
{
    const frame_scene& scene = field_frame();
    if (!screen_capture_asked()) {
        frame_render_floor(scene);
        return;
    }
    frame_render(scene);
    // As a swap would: the frame is finished before the next one is started.
    glFinish();
}

} // namespace

void headless_frame(bool drawing)
{
    screen_capture_requests(drawing);
    if (drawing)
        drawn_frame();
    else
        field_frame();
}

void headless_run(bool drawing)
{
    timer_cadence cadence;
    for (;;) {
        const timer_clock::duration period = timer_tick(settings.tick_rate);
        headless_frame(drawing);
        std::this_thread::sleep_for(cadence.delay_to_next_call(period));
    }
}
