// The program's settings: the defaults keep the behaviour the program has
// without options; the command line (core/options.h) changes them before any
// thread starts, and afterwards they are only read, by start-up and by the
// part each one concerns.
#pragma once

#include <cstdint>

constexpr int DEFAULT_TURTLE_PORT = 2222;
constexpr int DEFAULT_WEB_PORT = 2280;
constexpr int DEFAULT_SCRIPT_PORT = 2281;
constexpr int DEFAULT_TICK_RATE = 100;  // timer calls a second while an ordinary turtle lives
constexpr int IDLE_RATE_DIVISOR = 10;   // otherwise a tenth of it
constexpr double NEVER = -1;            // a zombie timeout that never erases
constexpr int DEFAULT_MAX_BROWSERS = 512; // open browser connections, both web ports together
constexpr int DEFAULT_MAX_BROWSERS_PER_ADDRESS = 64; // of them from one browser's address
constexpr int MAX_TRUSTED_PROXIES = 8;
constexpr uint32_t LOOPBACK_ADDRESS = 0x7F000001; // 127.0.0.1, host order
constexpr int DEFAULT_MAX_CLIENTS = 10; // turtle clients connected at once
constexpr int MOST_CLIENTS = 30;        // --max-clients at most: one client for each turtle slot
constexpr int NO_LIMIT = -1;
constexpr double MIN_REPLAY_SPEED = 1.0 / 16, MAX_REPLAY_SPEED = 16;
constexpr int DEFAULT_TURN_TIMEOUT_MS = 20; // a lockstep client's share of a turn
constexpr int MAX_TURN_TIMEOUT_MS = 60000;
// A lockstep field has no clock of its own: where the program measures time
// (zombie ages, a recording's frame times) a frame counts as one at the
// default rate, so the same frames give the same figures on any machine.
constexpr int LOCKSTEP_FRAMES_PER_SECOND = DEFAULT_TICK_RATE;

struct program_settings {
    bool headless = false;       // no window: the frame is drawn offscreen
    int tick_rate = DEFAULT_TICK_RATE;
    bool public_mode = false;    // start in public mode instead of private
    int turtle_port = DEFAULT_TURTLE_PORT;
    int web_port = DEFAULT_WEB_PORT;
    bool web_port_given = false; // --web-port: a replay in the window serves browsers too
    int script_port = DEFAULT_SCRIPT_PORT;
    bool seeded = false;         // `seed` instead of the calendar clock
    uint32_t seed = 0;
    double zombie_timeout = NEVER; // seconds a zombie stays before it is erased
    bool locked = false;         // no client may change the field for everybody
    const char* record_path = nullptr; // record every frame into this file
    const char* replay_path = nullptr; // play this recording back instead of a field
    int max_browsers = DEFAULT_MAX_BROWSERS; // past it a new browser connection gets 503
    int max_clients = DEFAULT_MAX_CLIENTS;   // past it a new turtle connection is closed at once
    double background[3] = {0, 0, 0};        // the floor's colour at the start, components 0..1
    int max_launches = NO_LIMIT; // robots and drones of one client's turtle on the field at once
    bool unique_names = false;   // a name that a live turtle has is refused
    const char* class_code = nullptr;      // clients must send it first (server/class_code.h)
    const char* class_code_file = nullptr; // the class code is this file's first line
    bool class_preset = false;   // --class
    int max_clients_per_address = NO_LIMIT; // turtle clients of one peer address at once
    double idle_timeout = NEVER; // seconds a turtle client may send nothing before it is closed
    bool names_fixed = false;    // a match names its bots' turtles: N changes no name
    double replay_speed = 1;     // a replay's frames at this times 100 a second
    const char* write_viewer_dir = nullptr; // write the viewer that needs no server there, and exit
    bool lockstep = false;       // frames run when the clients have had their turns, not on a timer
    int turn_timeout_ms = DEFAULT_TURN_TIMEOUT_MS;
    const char* teacher_token_file = nullptr; // the teacher page's token is this file's first line
    const char* control_path = nullptr;       // the control socket (server/control_socket.h), else its default
    uint32_t web_bind = 0;       // the web ports' local address (IPv4, host order); 0: every one
    int max_browsers_per_address = DEFAULT_MAX_BROWSERS_PER_ADDRESS; // past it 503 for that address
    // Peers whose requests are counted by the first address of their
    // X-Forwarded-For (IPv4, host order); by default nginx on this computer.
    uint32_t trusted_proxies[MAX_TRUSTED_PROXIES] = {LOOPBACK_ADDRESS};
    int trusted_proxy_count = 1;
    const char* public_url = nullptr; // how browsers reach the field: its host may be in Host
};

extern program_settings settings;
