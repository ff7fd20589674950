// The wall table: the four field edges and, in maze mode, the maze walls.
// Every wall is stored as a front face followed by its reversed back face.
#pragma once

void add_boundary_walls();
void add_wall_pair(int gx, int gy, int dx, int dy);
