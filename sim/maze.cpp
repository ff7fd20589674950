// Every interior post starts at most one wall, and a wall is laid only while
// one of its end posts is still free, so the maze has at most 225 walls (458
// faces with the edges, below the wall table's capacity). From the second row
// on no wall is started downwards.
#include "sim/maze.h"

#include <array>

#include "core/fixed_table.h"
#include "core/log.h"
#include "core/random.h"
#include "core/world.h"
#include "sim/lifecycle.h"
#include "sim/modes.h"
#include "sim/walls.h"

namespace {
constexpr int WALL_TRIES = 6;
constexpr double CENTRE_DRONE_OFFSET = 16.0;

struct step {
    int dx, dy;
};
// Indexed by the random draw: west, east, north, then (first row only) south.
constexpr std::array<step, 4> DIRECTIONS = {{{-1, 0}, {1, 0}, {0, 1}, {0, -1}}};

fixed_table<fixed_table<int, MAZE_POSTS>, MAZE_POSTS> post_walls;

// Up to WALL_TRIES random directions from post (gx, gy), drawn among the
// first `choices` directions; the first with a free end post gets the wall.
void try_wall_from(int gx, int gy, int choices)
{
    for (int attempt = 0; attempt < WALL_TRIES; attempt++) {
        step d = DIRECTIONS[static_cast<size_t>(random_next() % choices)];
        int& from = post_walls[gx][gy];
        int& to = post_walls[gx + d.dx][gy + d.dy];
        if (from != 0 && to != 0)
            continue;
        add_wall_pair(gx, gy, d.dx, d.dy);
        from++;
        to++;
        return;
    }
}
} // namespace

void maze_generate()
{
    for (auto& column : post_walls)
        column.fill(0);
    for (int gx = 1; gx < MAZE_POSTS - 1; gx++)
        try_wall_from(gx, 1, 4);
    for (int gy = 2; gy < MAZE_POSTS - 1; gy++)
        for (int gx = 1; gx < MAZE_POSTS - 1; gx++)
            try_wall_from(gx, gy, 3);
    const double o = CENTRE_DRONE_OFFSET;
    turtle_spawn_fixed(o, o, flag::drone);
    turtle_spawn_fixed(-o, o, flag::drone);
    turtle_spawn_fixed(o, -o, flag::drone);
    turtle_spawn_fixed(-o, -o, flag::drone);
}

void maze_toggle()
{
    kill_all();
    wall_count = 0;
    add_boundary_walls();
    if (maze_mode) {
        maze_mode = 0;
        log_line("exited from maze mode...\n");
        return;
    }
    maze_generate();
    enter_battle_mode();
    maze_mode = 1;
    log_line("entering maze mode...\n");
}
