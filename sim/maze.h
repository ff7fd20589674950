// The random maze on the 16 by 16 grid of 32-unit cells, with the four drones
// around the centre post as targets, and the operator's maze toggle (key M),
// which empties the field and builds or removes the maze. World lock held.
#pragma once

constexpr int MAZE_POSTS = 17; // posts 0 .. 16 on each axis; 0 and 16 lie on the field edge

void maze_generate();
void maze_toggle();
