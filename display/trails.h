// The floor pass's trail drawing: what sim/trails.h decided for one turtle
// (its new trail piece, curve piece or finish, and stamped label) drawn into
// the floor image, where it stays until the floor is repainted.
#pragma once

struct floor_marks;

// Turtle t's new marks, as decided; sets floor_dirty.
void draw_floor_marks(int t, const floor_marks& marks);
