// One frame of a recording, as the replay and the tests see it: the state of
// the field at the end of the frame's locked stretch (what the JSON documents
// and the scene read), the floor marks the frame added, and the drawing calls
// of its turtle sweep in their order, each with what the display read at that
// moment. frame_codec.h turns a sequence of these into bytes and back.
#pragma once

#include <array>
#include <cstdint>

#include "core/world.h"
#include "sim/trail_queue.h"
#include "sim/trails.h"

// A turtle sweep calls at most these six hooks per slot.
constexpr int MAX_FRAME_DRAWS = 6 * MAX_TURTLE;

// The members of a turtle that the documents and the picture show.
struct recorded_turtle {
    uint32_t flags;
    uint32_t events;
    double x, y, head;       // head as stored, not reduced
    double bx, by;
    int32_t ttl, bttf, score, team, ncoin;
    char name[NAME_SIZE];
};

struct recorded_modes {
    int32_t battle_mode, walls_solid, maze_mode, show_scores, show_names;
    rgb background;
    // What the floor pass used, read before the frame's locked stretch.
    rgb floor_color;
    int32_t floor_battle;
};

// A coin slot; slots off the field are kept as {0, 0, 0, -1}.
struct recorded_coin {
    int32_t flags;
    double x, y;
    int32_t ord;
};

// A turtle's floor marks of one frame, kept without their dabs.
struct recorded_marks : kept_marks {
    int32_t tid;
};

// The floor marks a recorded frame holds: every turtle's own, and a full
// queue of the pen pieces of commands that came together (sim/trail_queue.h),
// more than one client can make in a frame (it is read 512 bytes a frame).
constexpr int MAX_FRAME_MARKS = MAX_TURTLE + TRAIL_QUEUE_SIZE;

enum class draw_op : uint8_t { bullet, bullet_stop, turtle, explosion, turtle_end, blast };

// What the turtle hook read of a turtle while drawing it: in the sweep a robot
// is drawn before it moves and a victim before a later bullet hits it, so this
// can differ from the end of the frame.
struct drawn_turtle {
    double x, y, head;
    int32_t ttl, score, ncoin, team;
    uint32_t flags;
    int32_t eye, radar;      // sight-line targets taken for this drawing, -1 for none
    point eye_at, radar_at;  // where those targets stood at that moment
};

struct recorded_draw {
    draw_op op;
    int32_t tid;             // turtle, explosion, turtle_end
    double x, y, alpha;      // bullet, bullet_stop, blast (alpha: blast only)
    drawn_turtle drawn;      // turtle only
};

struct recorded_frame {
    uint32_t tick;
    uint64_t time_us;        // since the recording began
    uint32_t dropped_before; // frames lost to a full queue just before this one
    bool repaint;            // the floor pass repainted the floor
    recorded_modes modes;
    int32_t turtle_count;
    std::array<recorded_turtle, MAX_TURTLE> turtles; // slots from turtle_count on are blank
    int32_t wall_count;
    std::array<wall, MAX_WALL> walls;                // from wall_count on: zero
    int32_t coin_count, coin_bank;
    std::array<recorded_coin, MAX_COIN> coins;
    std::array<card, MAX_CARD> cards;                // cards off the field: zero
    std::array<int32_t, MAX_CARD> card_order;
    int32_t mark_count;
    std::array<recorded_marks, MAX_FRAME_MARKS> marks;
    int32_t draw_count;
    std::array<recorded_draw, MAX_FRAME_DRAWS> draws;
};

// The state before the first frame: an empty field, every table blank.
void blank_frame(recorded_frame& f);

// Everything of the frame but its marks and drawing calls.
void copy_state(const recorded_frame& from, recorded_frame& to);

// The recorded form of a turtle's floor marks and back (the dabs restamped).
void marks_record(int tid, const floor_marks& in, recorded_marks& out);
void marks_restore(const recorded_marks& in, floor_marks& out);
