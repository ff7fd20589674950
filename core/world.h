// The world: every table that the simulation, the turtle server, the display
// and the web viewer share. All of it lives in fixed tables in static storage
// (core/fixed_table.h); nothing here allocates. Who may touch what: every table below is read and
// written under the world lock (core/world_lock.h); the values declared as
// std::atomic are the ones that some thread reads without it.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/fixed_table.h"

constexpr int MAX_TURTLE = 30;
constexpr int MAX_WALL = 700;
constexpr int MAX_COIN = 300;
constexpr int MAX_CARD = 53;
constexpr int MAX_BOARD = 5;   // teams 0 (none) .. 4
constexpr int PATH_LEN = 7;    // pen-position history, point 0 is the current position
constexpr int LABEL_SIZE = 129;
constexpr int NAME_SIZE = 128;
constexpr int BOARD_TEXT_SIZE = 260;
constexpr int GRID_CELLS = 16; // coin grid is 16 by 16 cells of 32 units
constexpr double GRID_CELL_SIZE = 32.0;

constexpr double field_min = -256.0;
constexpr double field_max = 256.0;
constexpr double FAR_AWAY = 3.4028234663852886e38; // "nothing found" distance
constexpr double TURTLE_RADIUS = 10.0;
constexpr double PI = 3.141592653589793;

// Turtle state bits (turtle.flags).
namespace flag {
constexpr uint32_t alive = 0x1;
constexpr uint32_t pen_down = 0x2;
constexpr uint32_t line_points = 0x4;
constexpr uint32_t line_polygon = 0x8;
constexpr uint32_t line_curve = 0x10;
constexpr uint32_t firing = 0x80;
constexpr uint32_t zombie = 0x100;
constexpr uint32_t robot = 0x200;
constexpr uint32_t obstacle = 0x400;
constexpr uint32_t drone = 0x800;
constexpr uint32_t drawn = 0x1000;
constexpr uint32_t pen_lifted = 0x2000;
// An addition to the turtle record: the client hid its turtle (P H); the drawings of
// the turtle skip it, nothing else reads it.
constexpr uint32_t hidden = 0x4000;
// An addition to the turtle record: a ghost (P G) is a hidden turtle that only draws:
// it touches no turtle and none touches it, no sensor or shot finds it, and
// its drawings go with its client (sim/ghosts.h).
constexpr uint32_t ghost = 0x8000;
constexpr uint32_t turtle_latch = 0x10000;
constexpr uint32_t drone_latch = 0x20000;
constexpr uint32_t obstacle_latch = 0x40000;
constexpr uint32_t wall_latch = 0x80000;
constexpr uint32_t coin_latch = 0x100000;
constexpr uint32_t contact_latches = turtle_latch | drone_latch | obstacle_latch | wall_latch;
} // namespace flag

// Event bits (turtle.events); clients see these values in every reply.
namespace event {
constexpr uint32_t got_hit = 0x1;
constexpr uint32_t collide_turtle = 0x2;
constexpr uint32_t collide_drone = 0x4;
constexpr uint32_t collide_obstacle = 0x8;
constexpr uint32_t collide_wall = 0x10;
constexpr uint32_t coin_near = 0x20;
constexpr uint32_t eyed = 0x40;
constexpr uint32_t radar_found = 0x80;
constexpr uint32_t got_msg = 0x100;
// An addition to the event bits: a click or key from the client's own viewer page
// waits for it (Q E; server/input_events.h). Only a client that gave its
// page a secret ever gets it.
constexpr uint32_t input_waiting = 0x200;
constexpr uint32_t all = 0xFFFFFFFFu;
} // namespace event

namespace wall_flag {
constexpr int32_t back_face = 0x100000;
}
namespace coin_flag {
constexpr int32_t active = 0x1000000;
}
namespace card_flag {
constexpr int32_t active = 0x1000000;
}

struct point {
    double x, y;
};

struct rgb {
    double r, g, b;
};

struct turtle {
    int32_t owner;        // client slot driving it, -1 for none
    double head;          // degrees, never normalised
    fixed_table<point, PATH_LEN> path;
    fixed_table<rgb, PATH_LEN> path_color;   // entry 0 is the live pen colour
    fixed_table<double, PATH_LEN> path_width; // entry 0 is the live pen width
    double bhead, bx, by; // bullet heading and position (or last blast)
    int32_t ttl;          // dying countdown, frames
    int32_t blast_frames_left; // the blast's countdown, frames (JSON and viewer: "bttf")
    int32_t score;
    int32_t team;
    double range;
    uint32_t flags;
    uint32_t events;
    uint32_t event_mask;
    int32_t radar_target;
    int32_t eye_target;
    int32_t drones_launched; // with command D, which caps them
    int32_t ncoin;
    int32_t stroke_len;
    // Counts the turtles born in this slot: a new turtle in a reused slot is
    // told from the one before, whose floor marks it does not own.
    uint32_t generation;
    char label[LABEL_SIZE];
    char name[NAME_SIZE];

    double x() const { return path[0].x; }
    double y() const { return path[0].y; }
    rgb& color() { return path_color[0]; }
    double& width() { return path_width[0]; }
    bool has(uint32_t bits) const { return (flags & bits) != 0; }
};

struct wall {
    double x1, y1, x2, y2;
    double nx, ny;        // left-hand unit normal of start -> end
    int32_t flags;
};

struct coin {
    int32_t id;
    double x, y;
    int32_t ord;          // placing order among the coins on the field, -1 off the field
    int32_t next;         // next coin slot in the same grid cell, -1 for none
    int32_t flags;
};

struct card {
    double x, y;          // lower-left corner on the floor
    int32_t flags;
};

struct board {
    char text[BOARD_TEXT_SIZE];
    uint32_t time;
};

// Tables and counters.
extern fixed_table<turtle, MAX_TURTLE> turtles;
extern int32_t turtle_count;
extern fixed_table<wall, MAX_WALL> walls;
extern int32_t wall_count;
extern fixed_table<coin, MAX_COIN> coins;
extern fixed_table<int32_t, GRID_CELLS * GRID_CELLS> coin_grid; // list heads, -1 empty
extern int32_t coin_count;
extern int32_t coin_bank;
extern fixed_table<card, MAX_CARD> cards;
extern fixed_table<int32_t, MAX_CARD> card_order; // slot numbers, most recently placed first
extern fixed_table<board, MAX_BOARD> boards;
// The turtle slot whose client launched each robot or drone (-1 for none),
// so that one client's launches can be counted and removed with its turtle.
extern fixed_table<int32_t, MAX_TURTLE> launched_by;

// Global settings.
extern int32_t walls_solid;
extern int32_t battle_mode;
extern int32_t maze_mode;
extern rgb background;
// No client may change the field for everybody (--locked; the teacher's
// lock and unlock): the commands of server/commands.cpp that would answer ERR.
extern int32_t field_locked;
extern std::atomic<uint32_t> tick;   // written only by the timer
// Counts the turtles the simulation took from their clients (a client's
// turtle that finished dying; kill-all). When it changes, the turtle server
// closes every client whose turtle slot is no longer its own. Written under
// the world lock, read by the server without it.
extern std::atomic<uint32_t> turtles_ended;

// Operator state. The view values are touched only by the main thread;
// show_scores and show_names also by the mode command, under the world lock.
extern int32_t show_scores;
extern int32_t show_names;
extern std::atomic<int32_t> floor_valid; // cleared by commands from the server thread
// How often the floor was asked to be repainted: what was drawn before the
// last request is erased by it.
extern std::atomic<uint32_t> floor_repaints;
// The next frame repaints the floor in the background colour.
void repaint_floor();
extern int32_t birds_eye;
extern double fov;
extern double view_angle;
extern int32_t help_shown;
extern int32_t title_changed;
extern std::atomic<int32_t> private_mode;     // read by the turtle server's accept step
extern std::atomic<int32_t> web_private_mode; // read by the web server's accept step
extern std::atomic<int32_t> comm_error;       // a listening port failed to open

// Puts every table and value back to its state at program start
// (for tests; the program itself starts from these values).
void world_clear();
// How often world_clear ran. State that sim/ keeps beside the tables (the
// trail queues) empties itself when the count changes, since the tables
// cannot know of it.
extern uint32_t world_clears;
