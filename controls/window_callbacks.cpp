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
#include <cstdio>

namespace {

constexpr unsigned ACTIVE_PERIOD_MS = 10;
constexpr unsigned IDLE_PERIOD_MS = 100;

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
        // The flags are written by the server thread.
        world_guard guard(world_lock);
        ordinary = ordinary_turtle_count();
    }
    glutTimerFunc(ordinary >= 1 ? ACTIVE_PERIOD_MS : IDLE_PERIOD_MS, timer_handler, 0);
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
