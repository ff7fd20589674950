// The program: start-up in its fixed order, then the window toolkit's main
// loop on this thread for good. The turtle server and the web listeners get
// their own threads before the main loop starts, so a client or a browser may
// connect before the first frame. There
// is no orderly shutdown: the operator's Q or "Exit" ends the process, leaving
// sockets and threads to the operating system.
#include "controls/window_callbacks.h"
#include "core/log.h"
#include "core/notice.h"
#include "core/random.h"
#include "core/world.h"
#include "display/draw_hooks.h"
#include "display/window.h"
#include "server/turtle_server.h"
#include "sim/boards.h"
#include "sim/lifecycle.h"
#include "sim/walls.h"
#include "web/web_server.h"

#include <csignal>
#include <ctime>

namespace {

// The empty field: no turtles or coins, the four field edges, empty boards,
// a floor to be painted by the first frame. No other thread runs yet.
void world_reset()
{
    kill_all();
    wall_count = 0;
    add_boundary_walls();
    boards_reset();
    floor_valid = 0;
    title_changed = 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A log reader or a client that went away is an error to handle, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    log_line("Quorvane: %s\n", PROGRAM_NOTICE);
    log_line("starting quorvane build on %s\n", __DATE__);
    random_seed(static_cast<unsigned>(std::time(nullptr)));
    window_create(&argc, argv);
    window_callbacks_register();
    window_gl_setup();
    draw_hooks_install();
    timer_start();
    world_reset();
    start_turtle_server();
    start_web_servers();
    window_run();
    return 0;
}
