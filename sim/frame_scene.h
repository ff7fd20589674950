// The frame's scene: everything one frame shows, as plain values. The field
// step (sim/world_frame.h) fills it under the world lock; after the lock the
// display draws it, the recorder encodes it, and a replay decodes one from a
// recording in its place. Nothing that reads a scene reads the world tables.
// A scene is made once and filled again by every frame: room for its floor
// marks is reserved when it is made, so that a frame allocates nothing. It is
// filled and read on one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/announcement.h"
#include "core/fixed_table.h"
#include "core/world.h"
#include "sim/trail_queue.h"
#include "sim/trails.h"

// The most floor marks a frame can add: each turtle's own, after a full
// queue of the pen pieces of commands that came together (sim/trail_queue.h).
constexpr int MAX_SCENE_MARKS = MAX_TURTLE * (TRAIL_QUEUE_SIZE + 1);
// The most owners whose drawings one frame erases: every slot's turtle, and
// as many again that were born in a slot since the frame before.
constexpr int MAX_SCENE_ERASES = 2 * MAX_TURTLE;

// What the floor pass paints before the marks go in.
struct scene_floor {
    bool repaint;       // the floor is repainted in this frame
    rgb color;          // its colour then
    int32_t battle;     // and whether the battle floor is laid on it
};

struct scene_modes {
    int32_t battle_mode, walls_solid, maze_mode, show_scores, show_names;
    rgb background;
};

// What is shown over the field as it is now, never recorded: the
// operator's camera and overlays, and the teacher's announcement ("" for
// none). A replay's too.
constexpr int REPLAY_LINE_SIZE = 96;

struct scene_view {
    int32_t birds_eye;
    double fov, view_angle;
    int32_t help_shown, comm_error;
    char announcement[ANNOUNCEMENT_SIZE];
    char replay_line[REPLAY_LINE_SIZE]; // where a replay stands, for the window's corner; empty live
};

// A turtle slot at the end of the frame, as the documents show it.
struct scene_turtle {
    uint32_t flags;
    uint32_t events;
    uint32_t generation;
    double x, y, head;       // head as stored, not reduced
    double bx, by;
    int32_t ttl, blast_frames_left, score, team, ncoin;
    char name[NAME_SIZE + 1]; // the turtle's whole name field, always terminated here
};

// A coin slot; slots off the field are kept as {0, 0, 0, -1}.
struct scene_coin {
    int32_t flags;
    double x, y;
    int32_t ord;
};

// A turtle as its battle step drew it. In the sweep a robot is drawn before
// it moves and a victim before a later bullet hits it, so this can differ
// from the end of the frame.
struct drawn_turtle {
    double x, y, head;
    int32_t ttl, score, ncoin, team;
    uint32_t flags;
    int32_t eye, radar;      // sight-line targets taken for this drawing, -1 for none
    point eye_at, radar_at;  // where those targets stood at that moment
};

// The parts of a battle step's drawing (scene_step.parts), drawn in this order.
namespace step_part {
constexpr uint32_t bullet = 0x1;      // the bullet where it was at the start of the frame
constexpr uint32_t bullet_stop = 0x2; // the opaque blast where it stopped
constexpr uint32_t turtle = 0x4;      // an alive turtle, its sight lines and labels
constexpr uint32_t explosion = 0x8;   // over the turtle, dying
constexpr uint32_t blast = 0x10;      // fading at the bullet's last free position
constexpr uint32_t all = 0x1F;
} // namespace step_part

// What one turtle's battle step drew. Steps that drew nothing are left out.
struct scene_step {
    int32_t tid;             // a slot; -1 for a bullet or blast of an early recording, which did not say
    uint32_t parts;
    point bullet, bullet_stop, blast;
    double blast_alpha;      // in (0, 1]
    drawn_turtle turtle;     // turtle and explosion
};

struct frame_scene {
    uint32_t tick;
    scene_floor floor;
    scene_modes modes;
    scene_view view;
    int32_t turtle_count;
    fixed_table<scene_turtle, MAX_TURTLE> turtles;  // slots from turtle_count on are blank
    // The walls are copied only in a frame that changed them; otherwise they
    // stay what the frame that did left here.
    bool walls_changed;
    int32_t wall_count;
    fixed_table<wall, MAX_WALL> walls;              // from wall_count on: zero
    int32_t coin_count, coin_bank;
    fixed_table<scene_coin, MAX_COIN> coins;
    fixed_table<card, MAX_CARD> cards;              // cards off the field: zero
    fixed_table<int32_t, MAX_CARD> card_order;
    int32_t step_count;
    fixed_table<scene_step, MAX_TURTLE> steps;      // in the order of the sweep
    // The owners whose drawings go (sim/floor_erase.h): their marks of the
    // frames before leave the floor, which is drawn again from the marks
    // that remain, before this frame's marks go in.
    int32_t erased_count;
    fixed_table<mark_owner, MAX_SCENE_ERASES> erased;
    // The new floor marks, in the order they go into the floor image; at
    // most MAX_SCENE_MARKS.
    std::vector<owned_marks> marks;
};

// The scene before the first frame: an empty field, every table blank, no
// marks and no steps (the room kept for marks stays).
void scene_blank(frame_scene& s);

// Whether the scene holds these walls (`count` of them, from `walls`).
bool scene_has_walls(const frame_scene& s, int32_t count, const wall* walls);

// Everything of `from` but its marks and erases into `to`: the walls only
// when they differ from what `to` holds, which walls_changed then says.
void scene_copy_state(const frame_scene& from, frame_scene& to);

// Appends a floor mark; false when the scene holds MAX_SCENE_MARKS already.
bool scene_add_mark(frame_scene& s, const owned_marks& marks);
// Adds an owner whose drawings go (once); false when the scene holds
// MAX_SCENE_ERASES owners already.
bool scene_add_erase(frame_scene& s, mark_owner owner);

// The view as it is now: on the frame's thread, with the world lock held.
void scene_take_view(frame_scene& s);
