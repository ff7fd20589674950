// Appending walls: each as a front face and its reversed back face, so that
// one-sided motion tests see a wall solid from both sides.
#include "sim/walls.h"

#include "core/world.h"

namespace {
constexpr double MAZE_POST_SPACING = 32.0;

void append_face(point a, point b, double nx, double ny, int32_t flags)
{
    if (wall_count >= MAX_WALL)
        return;
    walls[wall_count++] = wall{a.x, a.y, b.x, b.y, nx, ny, flags};
}

// Front face from a to b with the given left-hand unit normal, then its back face.
void append_pair(point a, point b, double nx, double ny)
{
    append_face(a, b, nx, ny, 0);
    append_face(b, a, -nx, -ny, wall_flag::back_face);
}

point post(int gx, int gy)
{
    return {MAZE_POST_SPACING * gx + field_min, MAZE_POST_SPACING * gy + field_min};
}
} // namespace

void add_boundary_walls()
{
    const double lo = field_min, hi = field_max;
    append_pair({hi, hi}, {lo, hi}, 0, -1); // north
    append_pair({lo, lo}, {hi, lo}, 0, 1);  // south
    append_pair({lo, hi}, {lo, lo}, 1, 0);  // west
    append_pair({hi, lo}, {hi, hi}, -1, 0); // east
}

void add_wall_pair(int gx, int gy, int dx, int dy)
{
    append_pair(post(gx, gy), post(gx + dx, gy + dy), -dy, dx);
}
