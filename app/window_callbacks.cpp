// The timer, reshape and window status callbacks, and the registration of
// all callbacks; all on the main thread, the toolkit's.
// The timer is the field's clock: each call adds one to the tick (at the tick
// rate while an ordinary turtle is alive, a tenth of it otherwise:
// app/timer_cadence.h) and asks for a frame. The frame, in the display
// callback, runs the field's step under the world lock and draws its scene.
#include "app/window_callbacks.h"

#include "app/field_source.h"
#include "app/timer_cadence.h"
#include "controls/keyboard.h"
#include "controls/menu.h"
#include "core/settings.h"
#include "core/world.h"
#include "display/frame.h"
#include "display/screen_capture.h"
#include "display/window.h"

#include <GL/glut.h>

namespace {

constexpr unsigned FIRST_CALL_MS = 10;

timer_cadence cadence;

// Whether the toolkit will call the display callback: it does not while the
// window is minimised or covered by other windows. The field's step runs in
// the frame, so the timer then runs the frame itself, or every paced client
// would wait until the operator looked again.
bool window_shown = true;

void title_update()
{
    char title[BASE_TITLE_SIZE + 16];
    window_title(title, sizeof title);
    glutSetWindowTitle(title);
}

} // namespace

void display_handler()
{
    frame_render(field_frame());
    glutSwapBuffers();
}

void window_callbacks_register()
{
    glutDisplayFunc(display_handler);
    glutKeyboardFunc(keyboard_handler);
    menu_create();
    glutReshapeFunc(reshape_handler);
    glutWindowStatusFunc(window_status_handler);
}

void timer_start()
{
    glutTimerFunc(FIRST_CALL_MS, timer_handler, 0);
}

void timer_handler(int)
{
    const timer_clock::duration period = timer_tick(settings.tick_rate);
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(cadence.delay_to_next_call(period));
    glutTimerFunc(static_cast<unsigned>(delay.count()), timer_handler, 0);
    if (window_shown)
        glutPostRedisplay();
    else
        display_handler();
    screen_capture_requests(true);
    if (title_changed) {
        title_update();
        title_changed = 0;
    }
}

void window_status_handler(int state)
{
    window_shown = state == GLUT_FULLY_RETAINED || state == GLUT_PARTIALLY_RETAINED;
}

void reshape_handler(int, int)
{
    glutReshapeWindow(WINDOW_SIZE, WINDOW_SIZE);
    glutPostRedisplay();
}
