// The program: the command line, then start-up in its fixed order, then the
// frames for good: in the window toolkit's main loop on this thread, or
// without a window (--headless) in a frame loop of its own on this thread.
// The turtle server, the web listeners and the signal thread get their own
// threads before the frames start, so a client or a browser may connect
// before the first frame. There is no orderly shutdown: the operator's Q or
// "Exit", or SIGTERM or SIGINT, ends the process, leaving sockets and threads
// to the operating system. `quorvane match MATCH.json` runs a match of bots
// instead (app/match_loop.h), `quorvane tournament TOURNAMENT.json` a
// tournament of such matches (match/tournament_command.h); --replay plays a
// recording back in place of the field, with no turtle server.
#include "app/headless_loop.h"
#include "app/lockstep_loop.h"
#include "app/match_loop.h"
#include "app/window_callbacks.h"
#include "core/heap_policy.h"
#include "core/last_resort.h"
#include "core/log.h"
#include "core/notice.h"
#include "core/options.h"
#include "core/random.h"
#include "core/renderer_scheduling.h"
#include "core/settings.h"
#include "core/signals.h"
#include "core/teacher_token.h"
#include "core/world.h"
#include "display/bitmap_text.h"
#include "display/offscreen.h"
#include "display/window.h"
#include "match/tournament_command.h"
#include "record/field_recording.h"
#include "record/replay_player.h"
#include "server/class_code.h"
#include "server/control_client.h"
#include "server/control_socket.h"
#include "server/turtle_server.h"
#include "sim/boards.h"
#include "sim/lifecycle.h"
#include "sim/walls.h"
#include "web/standalone_viewer.h"
#include "web/web_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// The empty field: no turtles or coins, the four field edges, empty boards,
// a floor to be painted by the first frame. No other thread runs yet.
void world_reset()
{
    kill_all();
    background = {settings.background[0], settings.background[1], settings.background[2]};
    wall_count = 0;
    add_boundary_walls();
    boards_reset();
    repaint_floor();
    title_changed = 0;
}

void window_start(int& argc, char** argv)
{
    window_create(&argc, argv);
    window_callbacks_register();
    window_gl_setup();
    timer_start();
}

// Whether the frames are drawn.
bool offscreen_start()
{
    if (!offscreen_open())
        return false;
    window_gl_setup();
    bitmap_text_offscreen_start();
    return true;
}

// `quorvane match MATCH.json`.
int match_command(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: quorvane match MATCH.json\n");
        return 2;
    }
    signals_block();
    heap_keep_freed_memory();
    const int status = match_run(argv[2]);
    std::fflush(stdout);
    // The server threads still run: no static destructor may run under them.
    std::quick_exit(status);
}

// --write-viewer DIR: the exit status.
int viewer_folder_written()
{
    std::string error;
    if (!write_standalone_viewer(settings.write_viewer_dir, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 1;
    }
    std::printf("quorvane: the viewer is in %s; open %s/index.html?replay=FILE from a web folder\n",
                settings.write_viewer_dir, settings.write_viewer_dir);
    return 0;
}

// The recording to play back or to make, before anything else opens.
bool recording_open()
{
    if (settings.replay_path) {
        std::string error;
        // Browsers find it on its first frame; the first to press play starts it.
        const bool watched = settings.headless || settings.web_port_given;
        if (!replay_open(settings.replay_path, error, settings.replay_speed, watched)) {
            log_line("quorvane: %s\n", error.c_str());
            return false;
        }
    }
    return !settings.record_path || field_recording_start(settings.record_path);
}

// The class's rules and secrets, before any thread serves a client.
bool class_start()
{
    field_locked = settings.locked ? 1 : 0;
    std::string error;
    if (!class_code_load(error) || !teacher_token_load(error)) {
        log_line("quorvane: %s\n", error.c_str());
        return false;
    }
    return true;
}

// A made-up teacher token is shown to the teacher at a terminal, never put
// into the log, which may end up in a journal others read.
void teacher_token_show()
{
    if (teacher_token().empty() || settings.teacher_token_file)
        return;
    if (isatty(STDERR_FILENO)) {
        log_flush();
        std::fprintf(stderr, "teacher token (for /teach): %s\n", teacher_token().c_str());
        return;
    }
    log_line("teacher token: made up (not logged); quorvane ctl token shows it\n");
}

} // namespace

int main(int argc, char** argv)
{
    last_resort_install();
    // A log reader or a client that went away is an error to handle, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc >= 2 && std::strcmp(argv[1], "match") == 0)
        return match_command(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "tournament") == 0)
        return tournament_command(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0)
        return control_client_run(argc, argv);
    const int status = options_parse(argc, argv);
    if (status != OPTIONS_RUN)
        return status;
    if (settings.write_viewer_dir)
        return viewer_folder_written();
    // Before the writer threads of the recording and the log start, which must
    // not take them.
    signals_block();
    start_signal_thread(); // before anything that may wait: they end it all the same
    if (!recording_open() || !class_start())
        return 1;
    log_line("Quorvane: %s\n", program_notice());
    log_line("starting quorvane build on %s\n", __DATE__);
    heap_keep_freed_memory(); // its complaint, if any, after the banner
    if (settings.class_preset)
        log_line("class: locked, unique names, %d launches a client, zombies erased after %g s, "
                 "%d clients an address, silent clients closed after %g s\n",
                 settings.max_launches, settings.zombie_timeout, settings.max_clients_per_address,
                 settings.idle_timeout);
    teacher_token_show();
    // A code the teacher gave is known already; a made-up one is said once.
    if (!class_code().empty() && !settings.class_code && !settings.class_code_file)
        log_line("class code: %s (students set QUORVANE_CLASS_CODE=%s)\n", class_code().c_str(),
                 class_code().c_str());
    random_seed(settings.seeded ? settings.seed : static_cast<unsigned>(std::time(nullptr)));
    if (settings.public_mode) {
        private_mode = 0;
        web_private_mode = 0;
    }
    bool drawing = true;
    {
        const renderer_threads_start batch;
        if (settings.headless)
            drawing = offscreen_start();
        else
            window_start(argc, argv);
    }
    world_reset();
    if (!replaying()) {
        start_turtle_server();
        start_control_socket();
    }
    // A replay in the window is for the operator: it serves browsers only when
    // asked, and so takes no port from a live field beside it.
    if (!replaying() || settings.headless || settings.web_port_given)
        start_web_servers();
    if (settings.lockstep)
        lockstep_run(drawing);
    if (settings.headless)
        headless_run(drawing);
    window_run();
    return 0;
}
