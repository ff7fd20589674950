// The timer and reshape callbacks, and the registration of all callbacks.
// The timer is the simulation's clock: one tick per call, a frame requested
// per call, 100 calls a second while an ordinary turtle is alive and 10
// otherwise.
#include "controls/window_callbacks.h"

#include "controls/keyboard.h"
#include "controls/menu.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "display/frame.h"
#include "display/window.h"
#include "sim/lifecycle.h"

#include <GL/glut.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr unsigned ACTIVE_PERIOD_MS = 10;
constexpr unsigned IDLE_PERIOD_MS = 100;

using timer_clock = std::chrono::steady_clock;
timer_clock::time_point next_due;
unsigned current_period_ms = 0;

// The delay to the next call on a fixed cadence of `period_ms`. Counting the
// period from the end of each call instead would add the handler's own time
// and the main loop's latency to every tick and slow the clock by a few per
// cent. After a stall or a change of period the cadence starts afresh.
unsigned delay_to_next_call(unsigned period_ms)
{
    const auto now = timer_clock::now();
    const auto period = std::chrono::milliseconds(period_ms);
    next_due += period;
    if (period_ms != current_period_ms || next_due < now - period || next_due > now + 2 * period)
        next_due = now + period;
    current_period_ms = period_ms;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_due - now).count();
    return left > 0 ? static_cast<unsigned>(left) : 0; // late: call again at once
}

void title_update()
{
    char title[BASE_TITLE_SIZE + 16];
    std::snprintf(title, sizeof title, web_private_mode ? "Private %s" : "Public %s", base_title);
    glutSetWindowTitle(title);
}

} // namespace

void window_callbacks_register()
{
    glutDisplayFunc(display_handler);
    glutKeyboardFunc(keyboard_handler);
    menu_create();
    glutReshapeFunc(reshape_handler);
}

void timer_start()
{
    glutTimerFunc(ACTIVE_PERIOD_MS, timer_handler, 0);
}

void timer_handler(int)
{
    tick.store(tick.load() + 1);
    int ordinary;
    {
        // The flags are written by the server thread. The clock is part of
        // the frame's cadence, so it asks for the lock as the frame does.
        frame_guard guard(world_lock);
        ordinary = ordinary_turtle_count();
    }
    glutTimerFunc(delay_to_next_call(ordinary >= 1 ? ACTIVE_PERIOD_MS : IDLE_PERIOD_MS), timer_handler, 0);
    glutPostRedisplay();
    if (title_changed) {
        title_update();
        title_changed = 0;
    }
}

void reshape_handler(int, int)
{
    glutReshapeWindow(WINDOW_SIZE, WINDOW_SIZE);
    glutPostRedisplay();
}
