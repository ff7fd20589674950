// Turtle creation, placement and removal. Slots are reused lowest-first;
// turtle_count only grows, until kill-all sets it back to 0.
#include "sim/lifecycle.h"

#include <cstring>

#include "core/random.h"
#include "core/world.h"
#include "sim/coins.h"
#include "sim/geometry.h"
#include "sim/launches.h"
#include "sim/zombies.h"

namespace {
// Puts turtles into table slots and takes them out again. A slot is free while its alive flag is
// off. A birth finds a slot and a place, resets the slot's state, and then calls note_slot_used,
// which makes the slot visible to the loops that stop at turtle_count. Random births retry until
// turtles and walls leave room, fixed ones get a single test against turtles, and a client's reset
// runs turtle_init alone on the slot it already has.
constexpr int SPAWN_TRIES = 20;
constexpr double SPAWN_SPAN = 491.0;      // random spawn area [-245.5, 245.5]
constexpr double SPAWN_CLEARANCE = 20.0;
constexpr double MAZE_CELL = 32.0;        // maze spawns in the south-west cell
constexpr double MAZE_CLEARANCE = 10.0;
constexpr int OBSTACLE_TRIES = 10;
constexpr double OBSTACLE_SPAN = 492.0;
constexpr double OBSTACLE_CLEARANCE = 25.0;
constexpr rgb START_COLOR = {1, 0, 0};
constexpr int32_t START_SCORE = 100;
constexpr double START_RANGE = 20.0;
constexpr rgb FIXED_COLOR = {0.5, 0.5, 0.5};

// A new turtle takes slot tid.
void note_slot_used(int tid)
{
    // Tells this turtle from the earlier ones of the same slot. turtle_clear does not come through
    // here, so a reset turtle keeps its generation.
    turtles[tid].generation++;
    if (tid >= turtle_count)
        turtle_count = tid + 1;
    launch_slot_reborn(tid);
}

void fill_history(turtle& tu, point p, rgb color, double width)
{
    // Every entry gets the same point, so that the history holds no stretch left by the slot's
    // earlier turtle.
    tu.path.fill(p);
    tu.path_color.fill(color);
    tu.path_width.fill(width);
}

// The state every new turtle starts from, whatever its kind: nothing carried,
// no dying or blast, no texts, no events pending, nothing sighted.
void start_fresh(turtle& tu, int owner, uint32_t flags, int32_t score)
{
    tu.owner = owner;
    // Assigned, not merged: whatever the earlier turtle had set is gone, and extra flags must be
    // added after this call.
    tu.flags = flags;
    tu.ttl = tu.blast_frames_left = tu.team = tu.drones_launched = tu.ncoin = tu.stroke_len = 0;
    tu.score = score;
    tu.label[0] = '\0';
    tu.name[0] = '\0';
    tu.events = 0;
    tu.event_mask = event::all;
    tu.radar_target = -1;
    tu.eye_target = -1;
}

bool clear_of(point p, double clearance)
{
    // With -1 no turtle is left out of the test. Ghosts do not count, so a birth may land on one.
    return nearest_turtle_distance(-1, p) >= clearance && nearest_wall_distance(p) >= clearance;
}
} // namespace

int lowest_free_slot()
{
    for (int i = 0; i < MAX_TURTLE; i++)
        if (!turtles[i].has(flag::alive))
            return i;
    return -1;
}

void turtle_init(double x, double y, double heading, int tid, int owner)
{
    if (tid < 0 || tid >= MAX_TURTLE)
        return;
    turtle& tu = turtles[tid];
    // A negative owner means no client, which makes the turtle a robot.
    start_fresh(tu, owner, owner < 0 ? (flag::alive | flag::robot) : flag::alive, START_SCORE);
    tu.head = heading;
    fill_history(tu, {x, y}, START_COLOR, 1.0);
    tu.range = START_RANGE;
}

int turtle_spawn(uint32_t extra, int owner)
{
    int tid = lowest_free_slot();
    if (tid < 0)
        return -1;
    // Drones are spread over the whole field even in a maze; other turtles start in the corner
    // cell.
    bool in_maze_cell = maze_mode && !(extra & flag::drone);
    for (int attempt = 0; attempt < SPAWN_TRIES; attempt++) {
        point p;
        if (in_maze_cell) {
            p.x = rand01() * MAZE_CELL + field_min;
            p.y = rand01() * MAZE_CELL + field_min;
            // A failed draw uses up an attempt but has not touched the slot, so giving up after
            // SPAWN_TRIES leaves the table as it was.
            if (!clear_of(p, MAZE_CLEARANCE))
                continue;
            turtle_init(p.x, p.y, 0.0, tid, owner);
        } else {
            p.x = (rand01() - 0.5) * SPAWN_SPAN;
            p.y = (rand01() - 0.5) * SPAWN_SPAN;
            if (!clear_of(p, SPAWN_CLEARANCE))
                continue;
            // Headings from -90 up to 90 degrees.
            double heading = (rand01() - 0.5) * 180.0;
            turtle_init(p.x, p.y, heading, tid, owner);
        }
        // Only now, because turtle_init overwrites the flags.
        turtles[tid].flags |= extra;
        note_slot_used(tid);
        return tid;
    }
    return -1;
}

bool in_birth_cell(int tid)
{
    // The cell's 32 units plus the clearance of 10: a turtle 41 units from field_min on both axes
    // is still in the way, one at 42 on either axis is not.
    const double reach = field_min + MAZE_CELL + MAZE_CLEARANCE;
    return turtles[tid].x() < reach && turtles[tid].y() < reach;
}

bool birth_cell_taken()
{
    for (int i = 0; i < turtle_count; i++)
        if (turtles[i].has(flag::alive) && !turtles[i].has(flag::ghost) && in_birth_cell(i))
            return true;
    return false;
}

int turtle_spawn_fixed(double x, double y, uint32_t kind)
{
    // Exactly 20 apart is refused here, while turtle_spawn accepts it. Walls are not looked at.
    // The maze's four drones stand 32 apart at the nearest, so they do not refuse one another.
    if (nearest_turtle_distance(-1, {x, y}) <= SPAWN_CLEARANCE)
        return -1;
    int tid = lowest_free_slot();
    if (tid < 0)
        return -1;
    turtle& tu = turtles[tid];
    start_fresh(tu, -1, kind | flag::alive, 0);
    // The pen width (entry 0) is the slot's old one, like head and range:
    // these kinds never draw, so only the history is set.
    const double kept_width = tu.width();
    fill_history(tu, {x, y}, FIXED_COLOR, 1.0);
    tu.width() = kept_width;
    note_slot_used(tid);
    return 0;
}

void obstacle_place()
{
    point p = {0, 0};
    for (int attempt = 0; attempt < OBSTACLE_TRIES; attempt++) {
        p.x = (rand01() - 0.5) * OBSTACLE_SPAN;
        p.y = (rand01() - 0.5) * OBSTACLE_SPAN;
        if (clear_of(p, OBSTACLE_CLEARANCE))
            break;
    }
    // After the last failed try p is still the last draw, and it is used: the obstacle may then
    // stand close to a wall, but turtle_spawn_fixed still refuses it near a turtle.
    turtle_spawn_fixed(p.x, p.y, flag::obstacle);
}

int turtle_clear(int client, int tid)
{
    turtle& tu = turtles[tid];
    if (battle_mode || tu.has(flag::zombie))
        return 1;
    // A turtle of another owner is left alone, yet the answer is still 0; 1 is kept for battle
    // mode and zombies.
    if (tu.owner == client)
        turtle_init(0, 0, 0, tid, tu.owner);
    return 0;
}

int turtle_home(int tid)
{
    turtle& tu = turtles[tid];
    if (battle_mode || tu.has(flag::zombie))
        return 1;
    tu.head = 0;
    for (int k = 0; k < PATH_LEN - 1; k++)
        tu.path[k] = {0, 0};
    return 0;
}

void erase_zombies()
{
    for (int i = 0; i < turtle_count; i++)
        if (turtles[i].has(flag::zombie))
            erase_zombie(i);
}

void kill_all()
{
    // Goes over the whole table, not just up to turtle_count. Generations are left as they are, so
    // that a later turtle in a slot still differs from those before the kill.
    for (turtle& tu : turtles) {
        tu.path[0] = {0, 0};
        tu.flags = 0;
        tu.owner = -1;
    }
    turtle_count = 0;
    turtles_ended++; // every client loses its turtle
    coins_reset();
}

int ordinary_turtle_count()
{
    int count = 0;
    for (int i = 0; i < turtle_count; i++) {
        uint32_t f = turtles[i].flags;
        // Robots and ghosts are counted too, as neither flag is in the mask.
        if ((f & flag::alive) && !(f & (flag::zombie | flag::obstacle | flag::drone)))
            count++;
    }
    return count;
}
