// Storage of the world tables; their start values are set in one place,
// world_clear, which also runs before main.
#include "core/world.h"

#include "core/world_lock.h"

#include <cstring>

fixed_table<turtle, MAX_TURTLE> turtles;
int32_t turtle_count;
fixed_table<wall, MAX_WALL> walls;
int32_t wall_count;
fixed_table<coin, MAX_COIN> coins;
fixed_table<int32_t, GRID_CELLS * GRID_CELLS> coin_grid;
int32_t coin_count;
int32_t coin_bank;
fixed_table<card, MAX_CARD> cards;
fixed_table<int32_t, MAX_CARD> card_order;
fixed_table<board, MAX_BOARD> boards;
fixed_table<int32_t, MAX_TURTLE> launched_by;

int32_t walls_solid;
int32_t battle_mode;
int32_t maze_mode;
rgb background;
int32_t field_locked;
std::atomic<uint32_t> tick;
std::atomic<uint32_t> turtles_ended;

int32_t show_scores;
int32_t show_names;
std::atomic<int32_t> floor_valid;
std::atomic<uint32_t> floor_repaints;
int32_t birds_eye;
double fov;
double view_angle;
int32_t help_shown;
int32_t title_changed;
std::atomic<int32_t> private_mode;
std::atomic<int32_t> web_private_mode;
std::atomic<int32_t> comm_error;
uint32_t world_clears;

namespace {
// Static initialisation: every table and value gets its start value.
struct table_start {
    // The counter world_changes lives in another source file but can already be counted up here:
    // atomics are initialised before constructors like this one run.
    table_start() { world_clear(); }
} start_values;
} // namespace

void world_clear()
{
    // Takes no lock itself. Counting comes before the tables change, so results derived from the
    // old world stop being current.
    world_changes++;
    world_clears++;
    std::memset(&turtles, 0, sizeof turtles);
    // Zero is a valid slot number, so the zeroed fields that mean "none" need -1.
    for (turtle& t : turtles) {
        t.owner = -1;
        t.radar_target = -1;
        t.eye_target = -1;
    }
    turtle_count = 0;
    launched_by.fill(-1);
    std::memset(&walls, 0, sizeof walls);
    wall_count = 0;
    // Each coin keeps its slot number as id and starts off the field, in no cell's list; the bank
    // therefore holds all MAX_COIN.
    for (int i = 0; i < MAX_COIN; i++)
        coins[i] = coin{i, 0, 0, -1, -1, 0};
    // A head of 0 would make every cell's list start at coin 0.
    coin_grid.fill(-1);
    coin_count = 0;
    coin_bank = MAX_COIN;
    std::memset(&cards, 0, sizeof cards);
    for (int i = 0; i < MAX_CARD; i++)
        card_order[i] = i;
    std::memset(&boards, 0, sizeof boards);
    walls_solid = 0;
    battle_mode = 0;
    maze_mode = 0;
    background = {0, 0, 0};
    field_locked = 0;
    tick = 0;
    show_scores = 0;
    show_names = 0;
    // Raises floor_repaints instead of resetting it, so marks drawn before the clear count as
    // erased.
    repaint_floor();
    birds_eye = 0;
    fov = 55.0;
    view_angle = 0.0;
    help_shown = 0;
    title_changed = 0;
    private_mode = 1;
    web_private_mode = 1;
    comm_error = 0;
}

void repaint_floor()
{
    floor_valid = 0;
    floor_repaints++;
}
